#pragma once
// What follows a stored settlement at the till: the receipt (40 columns or
// sheet paper) from the receipt row the store wrote, the card part through
// the card-receivable form and the interest form of the settlement screen's
// customer. The settlement screen (customers/FrmReceberParcial.h) calls it
// after the commit; nothing here touches the settlement itself.

#include "customers/FrmReceberParcial.h"
#include "printing/ReciboBaixa.h"

#include <QDate>
#include <QString>

class TImpressaoComprovantes;

class TPosBaixaTelas : public IPosBaixa {
public:
    // `impressao` holds the shift, the printer and Texto.txt; both it and
    // `conexao` must outlive this object. `dataNegocio` is the business date
    // (the card instalments' dates, the interest's days late).
    TPosBaixaTelas(db::Conexao& conexao, TImpressaoComprovantes& impressao, const QDate& dataNegocio,
                   const QString& codigoOperador);

    // The receipt's data from the store's result and the screen's values.
    static TDadosReciboBaixa dadosDoRecibo(const TResultadoBaixa& resultado, const TDadosBaixa& dados,
                                           bool imprimirRestante);

    void imprimirRecibo(const TResultadoBaixa& resultado, const TDadosBaixa& dados, bool quarentaColunas,
                        bool imprimirRestante) override;
    SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int cdCliente, const QDate& dataNegocio,
                                   const db::Operacao& operacao,
                                   const std::function<bool(const db::Operacao&)>& guardarChave) override;
    bool calcularJuros(QWidget* pai) override;

    // The sheet receipt without the logo (PerfilInstalacao::reciboA4SemLogo).
    bool reciboSemLogo = false;
    bool reciboSegundaVia = false;   // the 40-column receipt offers a second copy

private:
    db::Conexao& conexao_;
    TImpressaoComprovantes& impressao_;
    QDate dataNegocio_;
    QString codigoOperador_;
};
