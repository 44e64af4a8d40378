#pragma once

// The resources' ids, shared by the resource scripts and the code. Plain macros: windres reads
// this file with the C preprocessor only.

// The lowest icon id: the one Explorer shows for the program.
#define QUELVANE_ICON 1
// "Revisar cambios…": the dry run's report in a dialog that can be resized and scrolled.
#define QUELVANE_REVIEW_DIALOG 100
#define QUELVANE_REVIEW_TEXT 201
