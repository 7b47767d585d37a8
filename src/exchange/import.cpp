#include "exchange/exchange.h"

void import_text(EditorState& st) { (void)st; }
int match_import_key(const char* text, const char* table_line) { (void)text; (void)table_line; return 0; }
void decode_import_cell(EditorState& st) { (void)st; }
