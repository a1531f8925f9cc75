#pragma once
// The receipt of a settlement of customer instalments ("Baixa de
// documentos"), printed after the settlement has been stored: on the receipt
// printer in 40 columns ("ELGINI9" through our component, every other model
// through Texto.txt and the print command) or on sheet paper (a whole or a
// half page). Both read the receipt the store wrote (Recibo.idRecibo and its
// IteRecibo rows) and the values of the settlement screen; they write nothing.

#include "platform/money/Currency.h"
#include "platform/report/Relatorio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TImpressaoComprovantes;

namespace db {
class Conexao;
}

// What the settlement screen hands to its receipt.
struct TDadosReciboBaixa {
    QString numeroRecibo;          // Recibo.idRecibo of the store just committed
    QString codigoCliente;         // the customer's code
    QString textoCliente;          // "name | code", as the customer box shows it
    Currency valorBaixa;           // amount settled
    Currency acrescimoAplicado;    // surcharge the store applied (0: none)
    Currency dinheiro, chequeVista, chequePrazo, deposito, credito, cartao, transferencia, pix, boleto;
    bool imprimeRestante = true;   // print the customer's remaining balance
    bool modoDesconto = false;     // the selection was discounted
    Currency totalSelecao;         // sum of the ticked balances
    Currency valorSelecao;         // the discounted selection
    QString observacao;
    QDate dataBaixa;
    // The business day of the settlement, the receipt's issue date; none:
    // the shift's (the receipt printed by the settlement just stored).
    QDate dataNegocio;
    QString mensagemRestante;      // the note of a partial settlement, empty when none
    // The installation asks for a second copy of the 40-column receipt.
    bool perguntarSegundaVia = false;
};

// One settled document of the receipt.
struct TDocumentoReciboBaixa {
    QString lancamento;
    QString documento;
    Currency pagamento;
    QDate emissao;
    QDate vencimento;
    Currency acrescimo;
    Currency desconto;
};

class TReciboBaixa {
public:
    // `impressao` holds the shift, the printer and Texto.txt; `conexao` the
    // receipt and the balances. Both must outlive this object.
    TReciboBaixa(TImpressaoComprovantes& impressao, db::Conexao& conexao);

    // The amount printed: the amount settled plus the applied surcharge.
    static Currency valorDoRecibo(const TDadosReciboBaixa& d);
    // The customer's open balance: open instalments of launches that are not
    // cancelled, not of an agreement and not the customer's credit. Both
    // receipts show this one.
    Currency saldoDevedor(const QString& codigoCliente) const;
    QList<TDocumentoReciboBaixa> lerDocumentos(const QString& numeroRecibo) const;

    // The plain 40-column lines (header, title, text, tenders, balance,
    // documents, signature), before the model's ending.
    QStringList montarLinhas40(const TDadosReciboBaixa& d) const;
    // Drawer, text, printing; the second copy when the installation asks it.
    // Printer and Texto.txt failures go to the caller; a missing Texto.txt is
    // created.
    void imprimirRecibo40Colunas(const TDadosReciboBaixa& d);
    // The text the component prints on "ELGINI9".
    QString textoComponente(const TDadosReciboBaixa& d) const;

    // The sheet receipt built, not shown.
    rel::Documento montarReciboA4(const TDadosReciboBaixa& d, bool meiaFolha) const;
    // Asks "Imprimir em meia folha?" and shows the preview.
    void imprimirReciboA4(const TDadosReciboBaixa& d);

    // Replaceable (tests): the folder of Logo_Cupom.JPG (empty: the current
    // folder) and whether the installation prints the receipt without a logo.
    QString pastaLogo;
    bool semLogo = false;

private:
    TImpressaoComprovantes& imp_;
    db::Conexao& conexao_;
};

// The settlement's receipt by its number: a model beginning "ECF" gets the
// sheet receipt; any other model is asked "Selecione Sim para imprimir no
// papel 40 colunas ou Não impressora papel A4." (Yes: 40 columns).
void imprimirReciboDaBaixa(TImpressaoComprovantes& impressao, db::Conexao& conexao, const TDadosReciboBaixa& dados);
