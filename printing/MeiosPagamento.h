#pragma once
// The till summary by payment means ("MEIOS DE PAGAMENTO (Pedidos)"): what
// the stored sales of a range of business dates received in each means,
// optionally of this till and of the logged operator, printed per printer
// model or written to Texto.txt for the print command.

#include "platform/money/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TImpressaoComprovantes;

namespace db {
class Conexao;
}

struct TFiltroMeiosPagamento {
    QDate inicio, fim;
    bool somenteEsteCaixa = false;   // "Somente esse Caixa"
    bool somenteOperador = false;    // the logged operator chosen
    QString numeroDoCaixa;           // numeroDoCaixaECF
    QString codigoOperador;

    // "Caixa: 01", "  Operador: 00012", both, or empty.
    QString texto() const;
};

struct TFigurasMeiosPagamento {
    Currency dinheiro, chequeVista, chequePrazo, cartao, prazo, credito, deposito;
    bool vazio = true;   // the query found no row

    // All seven figures, post-dated cheques included.
    Currency total() const { return dinheiro + chequeVista + chequePrazo + cartao + prazo + credito + deposito; }
};

// The credit rows of the stored sales ("Venda de Produtos") of the range,
// grouped by payment text; a sale marked cancelled has none counted. Database errors and a till number that is not a
// number (with "Somente esse Caixa") go on to the caller.
TFigurasMeiosPagamento lerMeiosPagamento(db::Conexao& conexao, const TFiltroMeiosPagamento& filtro);
// Its statement for the limits chosen (parameters DATA3, DATA4, CAIXA2, OPERADOR, and RFP<n>/RFL<n>,
// the person and number of each of `recebiveisFora` card receivables left out).
QString sqlMeiosPagamento(const TFiltroMeiosPagamento& filtro, int recebiveisFora = 0);

class TComprovanteMeiosPagamento {
public:
    // `rodape` is the maker's footer line (a setting without default).
    TComprovanteMeiosPagamento(TImpressaoComprovantes& impressao, QString rodape)
        : imp_(impressao), rodape_(std::move(rodape)) {}

    QString textoDaruma(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v);
    QString textoEpson(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v);
    QString textoComponente(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v);
    QStringList textosBematech(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v);
    // The content of Texto.txt (Windows-1252 is applied when it is written).
    QString textoArquivo(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v) const;

    // The whole action for a model text ("TXT", or empty, writes the file;
    // "DARUMA", "EPSON", "BEMATECH", "ELGINI9" print; any other prints
    // nothing). No row: "Não existem dados para este período!" and nothing
    // else. The port is opened and closed for the configured model.
    // `isECF` turns the port requirement off. Component and Texto.txt
    // failures go on to the caller (port closed).
    void imprimirMeiosPagamento(db::Conexao& conexao, const TFiltroMeiosPagamento& filtro, QString modelo,
                                bool isECF);

private:
    QString emitidos(const TFiltroMeiosPagamento& f) const;
    QString data() const;
    QStringList linhasValor(const TFigurasMeiosPagamento& v, bool daruma) const;

    TImpressaoComprovantes& imp_;
    QString rodape_;
};
