#pragma once
// The product-sheet viewer of the product search: the technical
// description, the picture, the maker's data and the additional codes of
// the product under the search's cursor; the two buttons step through the
// search result and Esc closes it.

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class QAction;
class QMenu;
class TFrmEspecificacao;

// What the viewer needs of the product search: moving its result and filling
// the viewer for the current row (consultarEspecificacao of the search).
class IResultadoEspecificacao {
public:
    virtual ~IResultadoEspecificacao() = default;
    // Moves to the next / previous row; at either end the row stays.
    virtual void proximo() = 0;
    virtual void anterior() = 0;
    virtual void consultarEspecificacao(TFrmEspecificacao& visualizador) = 0;
};

class TFrmEspecificacao : public QDialog {
    Q_OBJECT
public:
    // `resultado` (not owned) is the search that opened the viewer; null: the
    // buttons do nothing.
    explicit TFrmEspecificacao(IResultadoEspecificacao* resultado, QWidget* pai = nullptr);
    ~TFrmEspecificacao() override;

    void Sair1Click();
    void btnNextClick();
    void btnPriorClick();

    // Helpers for the filling: the additional codes into row 1 of SgCodigos
    // from column 0 (the row emptied first; more than seven codes widen the
    // grid so none is lost), and the picture file into Image1, scaled in
    // proportion (false when it cannot be read: Image1 is emptied and the
    // caller reports it).
    void mostrarCodigosAdicionais(const QStringList& codigos);
    bool carregarFoto(const QString& caminho);
    // Empties the memo, the labels, the grid row and the picture.
    void limpar();

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LblProduto = nullptr;
    QLabel* LblCod = nullptr;
    QLabel* LblRefer = nullptr;
    QLabel* LblFab = nullptr;
    QTableWidget* SgCodigos = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QMenu* pmEspecificacao = nullptr;
    QAction* Sair1 = nullptr;

private:
    IResultadoEspecificacao* resultado_;
};
