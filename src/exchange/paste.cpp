#include "exchange/exchange.h"

void paste_file(EditorState& st) { (void)st; }
