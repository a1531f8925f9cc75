#pragma once
// "Meios de Pagamento": the range of business dates and the limits (this
// till, the logged operator) of the till summary, printed with F2 on the
// configured printer or written with F3 to Texto.txt (its button is hidden;
// the key works). F12 leaves.

#include "printing/MeiosPagamento.h"

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class TCampoData;
class TGrupoOpcoes;

namespace db {
class Conexao;
}

class TFrmMeiosPagamento : public QDialog {
    Q_OBJECT
public:
    // The dates start at the business date of the shift and are typed whole
    // (platform/ui/CampoData); the operator item
    // is codigoOperador + "-" + nomeUsuarioLogado.
    TFrmMeiosPagamento(db::Conexao& conexao, TImpressaoComprovantes& impressao, const QString& rodape, bool isECF,
                       QWidget* pai = nullptr);

    QLabel* lbl1 = nullptr;
    TCampoData* dtpInicial = nullptr;
    QLabel* lbl2 = nullptr;
    TCampoData* dtpFinal = nullptr;
    TGrupoOpcoes* rgCaixa = nullptr;
    TGrupoOpcoes* rgModelo = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnSair = nullptr;
    QAction* Imprimir1 = nullptr;   // F2
    QAction* Salvar1 = nullptr;     // F3
    QAction* Sair1 = nullptr;       // F12

    // A typed date that does not exist throws Excecao.
    TFiltroMeiosPagamento filtro() const;
    // The summary for a model text (failures shown in an error box).
    void imprimirMeiosPagamento(const QString& modelo);
    void btnImprimirClick();
    void btnSalvarClick();
    void btnSairClick() { close(); }

private:
    db::Conexao& conexao_;
    TImpressaoComprovantes& imp_;
    TComprovanteMeiosPagamento comprovante_;
    bool isECF_;
};
