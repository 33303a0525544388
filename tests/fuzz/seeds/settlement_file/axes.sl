Trục 1
A1	0	0
A2	-5.5	20
TRUC B
B1	-1	0
B2	-2	10
