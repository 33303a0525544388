LƯỚI LÚN CẦU
hôm nay
A	    10.000000
P1	    12.345679
