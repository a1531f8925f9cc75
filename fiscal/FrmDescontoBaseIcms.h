#pragma once
// "Desconto na BC ICMS": on an NF-e with a document discount, the operator
// decides item by item (CST x20 goods) that the discount does not reduce the
// ICMS base. Each tick recomputes that item's ICMS and the document's ICMS
// totals at once.

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TContextoItem;
class QWidget;

class TfrmGerenciarDescontoICMS : public QDialog {
    Q_OBJECT
public:
    // Fills the list (FormCreate); without x20 goods lines it tells the
    // operator and has nothing to show (temItens() is False).
    explicit TfrmGerenciarDescontoICMS(TContextoItem& ctx, QWidget* pai = nullptr);
    bool temItens() const;

    QListWidget* chklstbxProdutos = nullptr;
    QPushButton* btnFechar = nullptr;

public Q_SLOTS:
    void chklstbxProdutosClickCheck(QListWidgetItem* linha);
    void btnFecharClick();

private:
    void FormCreate();

    TContextoItem& ctx_;
    bool preenchendo_ = false;
};

// The menu entry "Gerenciar desconto ICMS CST x20...": refused for a Simples
// issuer, and without items or without a document discount; otherwise the
// dialog, shown modally.
void GerenciardescontoICMSCSTx201Click(TContextoItem& ctx, QWidget* pai = nullptr);
