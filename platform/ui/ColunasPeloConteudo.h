#pragma once
// Column widths of a list that show every title and cell whole: each visible
// column as wide as its widest text, and the room left over given to one
// column (the description, the name), so the list uses its whole width, also
// after the list is resized. A list wider than its view scrolls sideways;
// nothing is cut. Called again after each fill.

class QTableView;

namespace ui {

void ajustarColunasAoConteudo(QTableView* lista, int colunaQueSobra);

} // namespace ui
