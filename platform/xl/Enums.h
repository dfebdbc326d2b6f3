// Values of the workbook interface: alignments, borders, fills, cell types, picture positions and
// the palette indexes of the default 56-colour palette. The numbers are those stored by callers
// (alignment 2 = centre, palette index 10 = red), so they are fixed.
#pragma once

namespace xl {

enum AlignH { ALIGNH_GENERAL = 0, ALIGNH_LEFT = 1, ALIGNH_CENTER = 2, ALIGNH_RIGHT = 3 };
enum AlignV { ALIGNV_TOP = 0, ALIGNV_CENTER = 1, ALIGNV_BOTTOM = 2 };
enum BorderStyle { BORDERSTYLE_NONE = 0, BORDERSTYLE_THIN = 1 };
enum FillPattern { FILLPATTERN_NONE = 0, FILLPATTERN_SOLID = 1 };
enum CellType { CELLTYPE_EMPTY = 0, CELLTYPE_NUMBER = 1, CELLTYPE_STRING = 2, CELLTYPE_BOOLEAN = 3,
                CELLTYPE_BLANK = 4, CELLTYPE_ERROR = 5 };
// Moving with the cells but keeping its size is the mode every caller uses (1).
enum Position { POSITION_MOVE_AND_SIZE = 0, POSITION_ONLY_MOVE = 1, POSITION_ABSOLUTE = 2 };
enum PictureType { PICTURETYPE_PNG = 0, PICTURETYPE_JPEG = 1, PICTURETYPE_ERROR = -1 };

// Palette indexes 8..63 name the default palette's colours; anything else means "automatic".
enum Color {
    COLOR_BLACK = 8, COLOR_WHITE = 9, COLOR_RED = 10, COLOR_BRIGHTGREEN = 11, COLOR_BLUE = 12,
    COLOR_YELLOW = 13, COLOR_GRAY25 = 22, COLOR_IVORY = 26, COLOR_LIGHTTURQUOISE = 27, COLOR_CORAL = 29,
    COLOR_LAVENDER = 46, COLOR_TAN = 47, COLOR_LIGHTBLUE = 48, COLOR_LIME = 50,
    COLOR_DEFAULT = 0x7FFF
};

}  // namespace xl
