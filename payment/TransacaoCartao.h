#pragma once
// One card transaction of the payment (TCartao) and the instalment record
// (TParcela) that the card receivables and the store-credit instalments share,
// with the look-ups of card company, fee, term and kind that the card dialog
// and the TEF clients use. The look-ups read Cartao, Pessoa,
// tb_TaxaCartaoParcelado and tb_TaxaCartaoParceladoADM and write nothing.
//
// Roundings (see ClassesPagamento.h for the helpers):
//   - the ordinary card share and the fee: two decimals, halves away from
//     zero on the exact decimal value (Currency::divididaArredondada,
//     Currency::arredondada), so 2,01 in two gives 1,01 and a fee of 1,005
//     gives 1,01;
//   - "rounded to currency": the fee products on the exact decimal value
//     (Currency::produtoArredondado, four places) before their two places,
//     so a fee of 0,09495 is 0,0950 and then 0,10; the Banese share before
//     its cut;
//   - the Banese share: cut to two decimals through its text.

#include "core/Objetos.h"
#include "platform/Excecao.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Conexao;
}

// One instalment of a store-credit payment or one receivable of a card.
struct TParcela {
    Currency valor;
    // For a card receivable its share of the administrator's fee; 0 for store credit.
    Currency desconto;
    QDate dataVencimento;
    // Typed on the payment screen's instalment grid.
    QString observacao;
};

// A card network that no card company of the database answers to. The
// look-up has already logged it (Log.txt) and told the operator; the caller
// stops the card instead of booking it to some other company.
class ECartaoNaoCadastrado : public Excecao {
public:
    using Excecao::Excecao;
};

class TCartao {
public:
    TCartao() = default;   // the original's `novo`: empty, unconfirmed
    TCartao(const TCartao&) = delete;
    TCartao& operator=(const TCartao&) = delete;

    bool confirmado = false;
    bool credito = false;
    int codigo = 0;                    // the card company (Cartao.cdPessoa)
    Currency taxaAdiministracao;       // administrator's fee in percent (2,5 is 2,5 %), exact
    int prazoCadastro = 0;             // days to the first receivable; <= 0 spaces them by 31
    QString identificacao;             // TEF transaction identifier; empty on a stand-alone terminal
    QString finalizacaoCancelamento;
    QString documentoFiscalVinculado;
    Currency valor;
    QString nomeRede;
    // The card's registered name, or the TEF client's; "BANESE" and
    // "BANESECARD" select the Banese share rules.
    QString nomeCartaoSistema;
    // "Crédito Vencimento", "Débito", "Parc. Loja" or "Parc. ADM".
    QString TipoPagamentoSistema;
    QString numeroTransacaoNSU;
    // TEF transaction-type code: "10" credit, "11" instalments by the shop,
    // "12" instalments by the administrator, "20" to "25" debit.
    QString tipoTransacao;
    QString numeroLoteTransacao;
    QString finalizacao;
    QDateTime dataTransacao;           // the server's clock when the record was made
    QString horaTransacao;
    QString nomeArquivoRetorno;        // the kept TEF response (voucher preview)
    int numeroParcelas = 0;
    int tpIntegra = 0;                 // 1 TEF, 2 stand-alone terminal
    // Charged by the Banese card module (its approval read), not by the TEF
    // Dial client: the network name cannot tell, as the TEF Dial client
    // answers for the Banese network too.
    bool doModuloBanese = false;
    TLista<TParcela> parcelas;         // the receivables, filled by gerarParcelas

    // True for the Banese card names.
    bool isBanese() const;
    // Charged at a terminal the till talks to (the TEF Dial client, the
    // Banese module): such a card leaves a sale that is not stored only
    // through its undoing at that terminal.
    bool cobradoNoTerminal() const { return tpIntegra == 1; }
    // Charged by the Banese card module (not the TEF Dial client): undone
    // only by that module's cancellation, never by a TEF Dial request.
    bool cobradoNoModuloBanese() const;

    // Appends numParcelas receivables dated from dataBase (nothing for
    // numParcelas <= 0; the list is not emptied first):
    //  - due date k: dataBase + prazoCadastro * k (31 * k when prazoCadastro
    //    <= 0), moved forward to the next business day; each from dataBase;
    //  - share: valor / n to two decimals halves away from zero, or for
    //    Banese rounded to currency and cut to two decimals;
    //  - fee F = valor * taxa / 100 and each instalment's desconto = share *
    //    taxa / 100, both rounded to currency and then to two decimals halves
    //    away from zero;
    //  - the remainders of value and fee go to the first instalment (the last
    //    one for Banese).
    void gerarParcelas(int numParcelas, const QDate& dataBase);

    // The card's kind for the sale store and receipts: tipoTransacao 11 -> 3,
    // 12 -> 4, 20..25 -> 2, anything else (a non-number too) -> 1.
    int getCodigoTipoCartao() const;
    // The description of tipoTransacao shown in the payment screen's card
    // grid; a code outside the table (or not a number) gives TipoPagamentoSistema.
    QString DescricaoTipoTransacao() const;

    // "Crédito Vencimento" for 10, "Parc. Loja" for 11, "Parc. ADM" for 12,
    // "Débito" for 20..25; anything else (a non-number reads as 10)
    // "Crédito Vencimento".
    static QString getTipoPagamentoCartao(const QString& tipoRetornado);

    // The names a network is looked up by: CIELO/VISANET/VISA -> CIELO,
    // VISANET; HCARD/HIPER/HIPERCARD -> HIPERCARD; REDE/REDECARD/MASTERCARD/
    // USEREDE -> REDECARD, REDE; BANESE/BANESECARD/BCARD -> BANESECARD,
    // BANESE; any other name -> itself. Compared upper-cased, without blanks
    // around.
    static QStringList nomesDaRede(const QString& nomeRede);

    // The card company (Cartao.cdPessoa of the Pessoa whose name is one of
    // nomesDaRede, compared ignoring case and trailing blanks). The names are
    // bound as parameters. A network without a company appends two lines to
    // Log.txt in the installation folder, shows the warning "O cartão X, não
    // localizdo no banco de dados." and throws ECartaoNaoCadastrado: it is
    // never booked to another company. Database errors go on as db::ErroBanco.
    static int getCodigoCartao(db::Conexao& conexao, const QString& nomeRede);

    // The administrator's fee in percent for the card company, the payment
    // type text (compared ignoring ASCII case) and the number of instalments:
    // 2 when the company has no row; "Crédito Vencimento" nrTaxa; "Débito"
    // nrTaxa20; "Parc. Loja" the table rate above 0 for that count, else
    // nrTaxa11; "Parc. ADM" likewise from the ADM table (whose failure also
    // falls back), else nrTaxa12; any other text nrTaxa. NULL reads as 0.
    static Currency getTaxaAdministracao(db::Conexao& conexao, int codigoCartao, const QString& tipoPagamento,
                                         int qtdParcelas);
    // Days to the first receivable: nrPrazoDebito for tipoTransacao 20
    // (1 when missing or 0), nrPrazo otherwise (31 when missing or 0).
    static int getQtdDiasCadastro(db::Conexao& conexao, int codigoCartao, int tipoTransacao);
    // True when the card company has a TEF network (Cartao.cdRede not 0).
    static bool isTEF(db::Conexao& conexao, int codigoCartao);
};

// The message of a card network the database does not know (caption and
// text as the operator reads them); the help-desk phone comes from the
// installation settings (TTurnoPagamento::telefoneSuporte).
QString tituloCartaoNaoCadastrado(const QString& nomeRede);
QString textoCartaoNaoCadastrado();

// An administrator of card companies as the card dialog lists it.
struct TAdministradoraCartao {
    QString nome;   // as the list shows it: trimmed, in capitals
    int codigo = 0;
};

// The active administrators by priority, a priority left NULL counting as
// the column's default (0) on every engine, then by the name as the list
// shows it (in capitals, from Z to A), the code deciding a tie. Compared
// here, not by the engine's collation or NULL order, so every engine lists
// them alike and the dialog starts on the same one.
QList<TAdministradoraCartao> administradorasDoCartao(db::Conexao& conexao);
