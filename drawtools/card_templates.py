#!/usr/bin/python3
# Writes the control-point card templates of resources/Support as DXF:
#   /usr/bin/python3 drawtools/card_templates.py resources/Support
# Each template's origin is where the control point lands in its sketch box;
# the attribute definitions carry the tags the cards fill, in a TCVN3 font
# (the cards' values are TCVN3 bytes); the captions are Unicode in Arial.
import sys, os
import ezdxf

def card(name, width, height, sketch, tags, title, preview=False):
    doc = ezdxf.new('R2010')
    doc.styles.new('VNTIME', dxfattribs={'font': 'VNTIME.TTF'})
    doc.styles.new('ARIAL', dxfattribs={'font': 'arial.ttf'})
    doc.layers.add('Ghichudiem', color=7)
    msp = doc.modelspace()
    sw, sh = sketch
    left, top = -sw / 2 - 4, sh / 2 + 14
    a = {'layer': 'Ghichudiem'}
    msp.add_lwpolyline([(left, top), (left + width, top), (left + width, top - height), (left, top - height)], close=True,
                       dxfattribs=a)
    msp.add_lwpolyline([(-sw / 2, -sh / 2), (sw / 2, -sh / 2), (sw / 2, sh / 2), (-sw / 2, sh / 2)], close=True, dxfattribs=a)
    msp.add_text(title, dxfattribs={**a, 'height': 4, 'style': 'ARIAL', 'insert': (left + 4, top - 8)})
    msp.add_text('Sơ họa vị trí điểm', dxfattribs={**a, 'height': 2.5, 'style': 'ARIAL',
                                                        'insert': (-sw / 2, sh / 2 + 2)})
    msp.add_circle((0, 0), 1.0, dxfattribs=a)
    x, y = sw / 2 + 6, sh / 2 - 2
    for tag, caption in tags:
        msp.add_text(caption, dxfattribs={**a, 'height': 2.5, 'style': 'ARIAL', 'insert': (x, y)})
        if not preview:
            msp.add_attdef(tag, (x + 34, y), dxfattribs={**a, 'height': 2.5, 'style': 'VNTIME', 'prompt': tag})
        y -= 5.2
        if y < -sh / 2 - 8:
            x, y = left + 4, -sh / 2 - 6
    doc.saveas(os.path.join(sys.argv[1], name + '.dxf'))

refs3 = [('VCA', 'Vật chuẩn A:'), ('VCB', 'Vật chuẩn B:'), ('VCC', 'Vật chuẩn C:')]
he = [('TEN', 'Tên điểm:'), ('NGUOICHONMOC', 'Người chọn mốc:'), ('TINH', 'Tỉnh:'), ('NGAY', 'Ngày:'),
      ('TDXY', 'Tọa độ:'), ('KTT', 'Kinh tuyến trục:'), ('MC', 'Múi chiếu:'), ('HTD', 'Hệ tọa độ:'),
      ('DC', 'Độ cao:'), ('HDC', 'Hệ độ cao:'), ('TEN1', 'Mốc:')] + refs3
td = [('TEN', 'Tên điểm:'), ('CAP', 'Cấp hạng:'), ('NGAY', 'Ngày:'), ('NAM', 'Năm:'), ('XA', 'Xã:'), ('HU', 'Huyện:'),
      ('TI', 'Tỉnh:'), ('NGUOILAP', 'Người lập:'), ('NGUOIKT', 'Người kiểm tra:'), ('DAMATMOC', 'Dự án:'),
      ('DVL', 'Đơn vị lập:'), ('TEN1', 'Mốc:'), ('LT', 'Lý trình:'), ('TIM', 'Cách tim:')] + refs3
full = [('TEN', 'Tên điểm:'), ('CAP', 'Cấp hạng:'), ('KTT', 'Kinh tuyến trục:'), ('MC', 'Múi chiếu:'),
        ('HETD', 'Hệ tọa độ:'), ('HETD1', 'Hệ:'), ('HEDC', 'Hệ độ cao:'), ('ELIP', 'Elipxoit:'), ('DC', 'Độ cao:'),
        ('TDXYVN', 'Tọa độ phẳng:'), ('TDBLVN', 'Tọa độ trắc địa:'), ('TDXYW', 'UTM WGS-84:'),
        ('TDBLW', 'WGS-84:'), ('DVL', 'Đơn vị lập:'), ('DVL1', 'Đơn vị:'), ('NGAY', 'Ngày:'),
        ('MM', 'Mặt mốc:'), ('MM1', ''), ('MM2', ''), ('DM', 'Đáy mốc:'), ('DM1', ''), ('DM2', ''),
        ('TM', 'Thân mốc:'), ('TM1', ''), ('TM2', ''), ('TH', 'Thôn:'), ('XA', 'Xã:'), ('HU', 'Huyện:'), ('TI', 'Tỉnh:'),
        ('NGUOILAP', 'Người lập:'), ('NGUOIKT', 'Người kiểm tra:'), ('TENDUAN', 'Dự án:'),
        ('MT1', 'Vật chuẩn 1:'), ('MT2', 'Vật chuẩn 2:'), ('MT3', 'Vật chuẩn 3:'), ('MT4', 'Vật chuẩn 4:'),
        ('MT5', 'Vật chuẩn 5:')]
card('GhichudiemDC2-HE', 180, 135, (100, 100), he, 'GHI CHÚ ĐIỂM ĐỊA CHÍNH CẤP 2')
card('GhichudiemGPS-HE', 180, 135, (100, 100), he, 'GHI CHÚ ĐIỂM GPS')
card('GhichudiemDC2-TD', 170, 121, (108.4, 86.84), td, 'GHI CHÚ ĐIỂM ĐƯỜNG CHUYỀN CẤP 2')
card('GhichudiemDC2-TD1', 170, 121, (108.4, 86.84), td, 'GHI CHÚ ĐIỂM ĐƯỜNG CHUYỀN CẤP 2')
card('GhichudiemDC2-TDView', 170, 121, (108.4, 86.84), td, 'GHI CHÚ ĐIỂM ĐƯỜNG CHUYỀN CẤP 2', preview=True)
card('GhichudiemGPS-TD', 170, 121, (108.4, 86.84), td, 'GHI CHÚ ĐIỂM GPS')
card('GhichudiemFull', 205, 260, (74.5, 60), full, 'GHI CHÚ ĐIỂM KHỐNG CHẾ TỌA ĐỘ')
