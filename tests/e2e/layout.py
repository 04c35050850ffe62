"""The window at 96 DPI, as the end-to-end tests expect it: literal rectangles, x, y,
width and height in pixels of the client area, and literal widths."""


TITLE = "Integer versus Variant Tembrel"
CLIENT_SIZE = (507, 370)
BUTTONS = {
    "Variants": (8, 32, 81, 33),
    "Short Integer": (8, 144, 81, 33),
    "Long Integer": (8, 256, 81, 33),
    "Run ALL 3": (160, 328, 81, 33),
    "End": (296, 328, 81, 33),
}
# The result boxes are 87 x 19: the left edge of each of the six columns, and the top of
# each test's Start, Stop and Elapsed box.
COLUMN_LEFTS = (96, 200, 304, 408, 512, 616)
BOX_TOPS = {
    "Variants": (16, 40, 64),
    "Short Integer": (128, 152, 176),
    "Long Integer": (240, 264, 288),
}
ROLES = ("Start", "Stop", "Elapsed")


def box_rect(test, role, column, inset=0):
    top = BOX_TOPS[test][ROLES.index(role)]
    return (COLUMN_LEFTS[column] + inset, top + inset, 87 - 2 * inset, 19 - 2 * inset)


# The outer width after each of six runs of every test, by the width of the frame the
# window manager puts round the window (left + right): none, undecorated, and openbox's
# stock 1 px a side. The window widens by one column, 104 px, once the next column would
# reach past its outer edge.
OUTER_WIDTHS_AFTER_RUNS = {
    0: (507, 507, 507, 611, 715, 819),
    2: (509, 509, 509, 613, 717, 821),
}
