// The text groups of a reference drawing are overlay text batches: each holds the drawing's
// texts as its text elements (text, position, font size; TextBatch::snapshot lists them).
#pragma once

#include "render/overlay/TextBatch.h"
