#include "exchange/exchange.h"

void export_file(EditorState& st) { (void)st; }
