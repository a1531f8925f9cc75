#pragma once
class QWidget;
class TPrincipal;
// The order reprint ("Reimpressão de pedido") over the sale screen.
void abrirReimpressaoPedido(TPrincipal& principal, QWidget* menu);
// The restore of a saved NF-e or of a distribution XML into the NF-e tab;
// true when the menu must close.
bool restaurarNotaNaTela(TPrincipal& principal, QWidget* menu);
