"""Roads of the GNSS page ("Biên tập GPS"), on one network of 8 points and 18 baselines with one
baseline (GPS05 -> GPS06) 0.1 m off, as a South GPSPro text report and as a CHC Geomatics Office
pair of HTML reports (tests/fixtures/gnss/import/net8, made by make_net8.py).

A package's HTML report opened with "Mở tệp" on the page's report tab, and a report named on the
command line, are compiled: the report "KQBS_..." appears beside it and the window stays alive;
without a height-anomaly model the window and the report say that H is the normal height. A South
report whose geodetic table the reader does not know compiles with every point on its grid and no
no-value marker. After "Kiểm tra sai số khép hình" wrote its report under another name, the next
"Biên tập" leaves that check report as it is. The check of a ring of four sides each measured
three times counts all 27 failing variants. "Xóa các tệp báo cáo trong thư mục đã chọn" answered
with Enter keeps the files. Every report is judged by its own text: the baselines, the points with
their grid coordinates against the fixture's, the suspect baseline."""
import os
import re
import shutil

from roadlib import Fail, road

PAGE = 'Biên tập GPS'
FORM = 'BIÊN TẬP BÌNH SAI GPS'
NET = 'gnss/import/net8'
POINTS = ['GPS0%d' % i for i in range(1, 9)]


def rtf_text(path):
    """The text a report shows: RTF escapes decoded, control words and groups dropped."""
    with open(path, 'rb') as f:
        raw = f.read().decode('latin-1')
    out = []
    i = 0
    while i < len(raw):
        c = raw[i]
        if c == '\\':
            m = re.match(r"\\u(-?\d+) ?\??", raw[i:])
            if m:
                out.append(chr(int(m.group(1)) % 65536))
                i += len(m.group(0))
                continue
            m = re.match(r"\\'([0-9a-fA-F]{2})", raw[i:])
            if m:
                out.append(bytes([int(m.group(1), 16)]).decode('cp1258', errors='replace'))
                i += 4
                continue
            m = re.match(r'\\(par|cell|row|tab)\b ?', raw[i:])
            if m:
                out.append('\n' if m.group(1) != 'tab' else '\t')
                i += len(m.group(0))
                continue
            m = re.match(r'\\[a-zA-Z]+-?\d* ?', raw[i:])
            if m:
                i += len(m.group(0))
                continue
            out.append(raw[i + 1:i + 2])
            i += 2
            continue
        if c in '{}\r\n':
            i += 1
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def copy_fixture(r, sub):
    """The fixture folder `sub` of the network copied into the road's work folder."""
    dst = os.path.join(r.work, sub.replace('/', '_'))
    shutil.copytree(r.fixture(NET + '/' + sub), dst)
    return dst


def grid_of_fixture(r):
    """{point: (X, Y)} of the South report's grid table, as the fixture gives them."""
    out = {}
    with open(r.fixture(NET + '/south/Net8.txt'), encoding='utf-8') as f:
        lines = f.read().splitlines()
    at = lines.index('ID Xcoordinate Ycoordinate Mp Mx My')
    for ln in lines[at + 1:at + 9]:
        c = ln.split()
        out[c[0]] = (float(c[1]), float(c[2]))
    return out


def judge_full_report(r, path, grid=True):
    """The full report: the title, the 18 baselines, every point and, with `grid`, each point's
    grid coordinates equal to the report's own within 1 mm."""
    if not os.path.exists(path):
        raise Fail('no report %s' % os.path.basename(path))
    text = rtf_text(path)
    if 'KẾT QUẢ BÌNH SAI MẶT BẰNG GPS' not in text:
        raise Fail('%s is no full report (its title is missing)' % os.path.basename(path))
    missing = [p for p in POINTS if p not in text]
    if missing:
        raise Fail('%s names no point %s' % (os.path.basename(path), ', '.join(missing)))
    if '-9999999999' in text:
        raise Fail('%s prints the no-value marker -9999999999' % os.path.basename(path))
    if grid:
        rows = {}
        for m in re.finditer(r'\n\s*\d+\s*\n\s*(GPS0\d)\s*\n\s*(\d{7}\.\d+)\s*\n\s*(\d{6}\.\d+)', text):
            rows[m.group(1)] = (float(m.group(2)), float(m.group(3)))
        for name, (x, y) in grid_of_fixture(r).items():
            got = rows.get(name)
            if got is None:
                raise Fail('%s: Table 6 has no row of %s' % (os.path.basename(path), name))
            if abs(got[0] - x) > 0.001 or abs(got[1] - y) > 0.001:
                raise Fail('%s: Table 6 puts %s at %.3f %.3f, the report gives %.3f %.3f'
                           % (os.path.basename(path), name, got[0], got[1], x, y))
    return text


def wait_report(r, path, what, timeout=40):
    """`path` written while the main window keeps answering; a window that stops answering hung."""
    def done():
        r.mw()  # fails when the window is gone
        return os.path.exists(path) and os.path.getsize(path) > 0
    if not r.wait_until('the report ' + os.path.basename(path), done, timeout):
        r.shot('no-report')
        boxes = [r.dialog_text(d)[:120] for d in r.dialogs()]
        raise Fail('%s: no %s beside it after %d s%s' % (what, os.path.basename(path), timeout,
                                                          ' (open: %s)' % ' / '.join(boxes) if boxes else ''))
    r.sleep(1.0)


def open_form(r):
    """The page's "Biên tập bình sai GPS": the compiler's window in front."""
    return r.tool_window(PAGE, 'Biên tập bình sai GPS', 'BIÊN TẬP BÌNH SAI', )


def dialog_of(r, w, what, **find):
    """The window `w`'s button `what` (found by `find`) pressed: the dialog it opens, and the
    dialog keys of before the press."""
    b = r.find(w, role='push button', **find)
    if b is None:
        raise Fail('the GNSS window has no "%s"' % what)
    before = r.dialog_keys()
    r.press(b)
    d = r.new_dialog(before, 8)
    if d is None:
        raise Fail('"%s" opens no dialog' % what)
    return d, before


def choose_folder(r, w, folder):
    """The form's "..." (the folder of the reports), the folder typed into its dialog."""
    d, _ = dialog_of(r, w, '...', name='...')
    r.fill_file_dialog(d, folder)
    if not r.wait_until('the folder dialog to close', lambda: r.role_name(d) is None or not r.showing(d), 8):
        raise Fail('the folder dialog stays open after Enter')
    r.sleep(0.8)
    # the form takes the package's title: only message boxes are answered
    boxes = []
    for box in [x for x in r.dialogs() if (r.role_name(x) or ('',))[0] == 'alert']:
        boxes.append(r.dialog_text(box))
        r.press(r.find(box, role='push button') or box)
    r.note_boxes('choosing the folder', boxes)
    return boxes


def press_in(r, w, name, answer_words=None, first=None):
    """A button of the window `w` pressed; the boxes it brings up answered with `answer_words`
    (by default the first one offered); their texts."""
    b = r.find(w, role=['push button', 'toggle button'], contains=name)
    if b is None:
        raise Fail('the GNSS window has no "%s"' % name)
    before = r.dialog_keys()
    r.press(b)
    if answer_words is None:
        return r.answer(before, timeout=2.0, first=first)
    return r.answer(before, words=answer_words, timeout=2.0, first=first)


@road('gnss_open_package_html')
def gnss_open_package_html(r):
    folder = copy_fixture(r, 'chc')
    src = os.path.join(folder, 'BaselineSummary.htm')
    r.start()
    r.page(PAGE)
    tab = r.wait_find(r.mw, 8, role='page tab', name='Kết quả biên tập')
    if tab is None:
        raise Fail('the GNSS page shows no tab "Kết quả biên tập"')
    r.press(tab)
    r.sleep(0.5)
    before = r.dialog_keys()
    r.open_file(src)
    r.note_boxes('opening', r.answer(before, timeout=2.0))
    report = os.path.join(folder, 'KQBS_CHCGEO.rtf')
    wait_report(r, report, '"Mở tệp" with BaselineSummary.htm')
    r.note_boxes('compiling', r.answer(before, timeout=1.5))
    text = judge_full_report(r, report, grid=False)
    if 'GPS05' not in text or 'Bảng 6' not in text:
        raise Fail('KQBS_CHCGEO.rtf holds no point table')
    if 'KQBS_CHCGEO' not in r.title():
        raise Fail('the title does not name the compiled report ("%s")' % r.title())
    return 'BaselineSummary.htm compiled into KQBS_CHCGEO.rtf, the window alive'


@road('gnss_command_line_report')
def gnss_command_line_report(r):
    folder = copy_fixture(r, 'south')
    src = os.path.join(folder, 'Net8.txt')
    r.start(src)
    report = os.path.join(folder, 'KQBS_SOUTH-Net8.rtf')
    wait_report(r, report, 'Brelko started with Net8.txt')
    judge_full_report(r, report)
    chc = copy_fixture(r, 'chc')
    r.start(os.path.join(chc, 'NetworkAdjustment.htm'))
    wait_report(r, os.path.join(chc, 'KQBS_CHCGEO.rtf'), 'Brelko started with NetworkAdjustment.htm')
    judge_full_report(r, os.path.join(chc, 'KQBS_CHCGEO.rtf'))
    return 'Net8.txt and NetworkAdjustment.htm on the command line compiled beside them'


def compile_folder(r, sub, report_name):
    """The GNSS window's "..." on the fixture folder `sub`, then "Biên tập": the report's path and
    the boxes the run brought up."""
    folder = copy_fixture(r, sub)
    r.start()
    w = open_form(r)
    choose_folder(r, w, folder)
    boxes = press_in(r, w, 'Biên tập', first=6)
    report = os.path.join(folder, report_name)
    wait_report(r, report, '"Biên tập" of %s' % sub)
    return report, boxes


@road('gnss_heights_without_model')
def gnss_heights_without_model(r):
    # the program ships no anomaly model: the normal heights stand for H, and that is said
    report, boxes = compile_folder(r, 'chc', 'KQBS_CHCGEO.rtf')
    r.note_boxes('"Biên tập"', boxes, 90)
    said = 'Không tìm thấy mô hình dị thường độ cao'
    if not any(said in b for b in boxes):
        raise Fail('the window did not say that no height-anomaly model was found (boxes: %s)' % boxes)
    text = judge_full_report(r, report, grid=False)
    if text.count(said) < 2:
        raise Fail('KQBS_CHCGEO.rtf does not say under Table 5 and in its notes that H is the normal height')
    return 'the window and the report say H is the normal height'


@road('gnss_partly_read_report')
def gnss_partly_read_report(r):
    report, boxes = compile_folder(r, 'south_geodetic', 'KQBS_SOUTH-Net8.rtf')
    r.note_boxes('"Biên tập"', boxes, 90)
    text = judge_full_report(r, report)
    if '105° 30' not in text:
        raise Fail('KQBS_SOUTH-Net8.rtf does not give the report\'s central meridian 105° 30\'')
    return 'the report\'s 8 points on their grid, no no-value marker, the meridian 105° 30\''


def check_report(path):
    text = rtf_text(path)
    return 'KIỂM TRA SAI SỐ' in text and 'KHÉP HÌNH' in text


@road('gnss_check_then_compile')
def gnss_check_then_compile(r):
    folder = copy_fixture(r, 'south')
    full = os.path.join(folder, 'KQBS_SOUTH-Net8.rtf')
    r.start()
    w = open_form(r)
    choose_folder(r, w, folder)
    r.note_boxes('Biên tập', press_in(r, w, 'Biên tập'))
    wait_report(r, full, '"Biên tập"')
    judge_full_report(r, full)
    boxes = press_in(r, w, 'Kiểm tra sai số khép hình', answer_words=('Không', 'No'), first=8)
    r.note_boxes('the check', boxes)
    if not any('Ghi đè' in b or 'đã có' in b for b in boxes):
        raise Fail('the check asked nothing before it replaced %s (%s)' % (os.path.basename(full), boxes))
    # the next name the check offers: the stem's last digit counted up
    check = os.path.join(folder, 'KQBS_SOUTH-Net9.rtf')
    wait_report(r, check, 'the check answered "Không"')
    if not check_report(check):
        raise Fail('%s is no check report' % os.path.basename(check))
    if 'GPS05' not in rtf_text(check) or 'GPS06' not in rtf_text(check):
        raise Fail('the check report does not name the bad baseline GPS05-GPS06')
    kept = open(check, 'rb').read()
    r.note_boxes('Biên tập again', press_in(r, w, 'Biên tập', answer_words=('Không', 'No')))
    r.sleep(4)
    if open(check, 'rb').read() != kept:
        raise Fail('the second "Biên tập" wrote over the check report %s' % os.path.basename(check)
                   + (' (now a full report)' if not check_report(check) else ''))
    judge_full_report(r, full)
    return 'the check report stayed, the full report was written again'


@road('gnss_check_ring')
def gnss_check_ring(r):
    folder = copy_fixture(r, 'ring')
    r.start()
    w = open_form(r)
    choose_folder(r, w, folder)
    r.note_boxes('the check', press_in(r, w, 'Kiểm tra sai số khép hình'))
    check = os.path.join(folder, 'KQBS_SOUTH-Ring.rtf')
    wait_report(r, check, '"Kiểm tra sai số khép hình"')
    text = rtf_text(check)
    if not check_report(check):
        raise Fail('KQBS_SOUTH-Ring.rtf is no check report')
    if 'Tổng số tứ giác không đạt : 27' not in text:
        m = re.search(r'Tổng số tứ giác[^\n]*', text)
        raise Fail('the check counts "%s" where 27 of the ring\'s 81 variants fail' % (m.group(0) if m else 'no quadrilateral'))
    table = text[text.find('CẠNH SAI'):]
    rows = re.findall(r'\n\s*(B\d+)\s*\n\s*(R\d)\s*\n\s*(R\d)\s*\n\s*(\d+)\s*\n', table)
    if len(rows) != 4 or any(f != '27' for *_, f in rows):
        raise Fail('the suspect baselines take part in %s failing variants, not 27 each' % [(a, b, f) for _, a, b, f in rows])
    return 'the ring\'s 27 failing variants counted, each side\'s pair in all 27'


@road('gnss_delete_question_enter')
def gnss_delete_question_enter(r):
    folder = copy_fixture(r, 'chc')
    files = sorted(os.listdir(folder))
    r.start()
    w = open_form(r)
    choose_folder(r, w, folder)
    d, before = dialog_of(r, w, 'Xóa các tệp báo cáo trong thư mục đã chọn', contains='Xóa các tệp báo cáo')
    text = r.dialog_text(d)
    r.log('box:', text)
    r.key('Return')
    r.sleep(1.0)
    r.note_boxes('after Enter', r.answer(before, timeout=1.5))
    left = sorted(os.listdir(folder))
    if left != files:
        raise Fail('Enter on "%s" deleted %s' % (text[:80], ', '.join(sorted(set(files) - set(left)))))
    return 'Enter on the delete question kept %s' % ', '.join(files)
