#pragma once
#include "core/ComparacaoCodigos.h"

#include <QString>

// The kinds of the till's rows (Caixa.dsCaixa) that rows of a launch carry.
// A sale's payment rows and the settlement of its instalments share the
// launch's customer, status and number; their kind tells them apart.

// The rows the store writes for a sale's payment (its own rows).
inline QString caixaVendaDeProdutos() { return QStringLiteral("Venda de Produtos"); }
// The rows a settlement writes for the instalments it received.
inline QString caixaRecebimentoDeContas() { return QStringLiteral("Recebimento de Contas"); }

// A till row's marks (dsCaixa, dsDeb_Cred, dsExtenso) as the summaries read
// them: compared as the shop's database compares codes, any case and
// trailing blanks ignored (core/ComparacaoCodigos.h), so a row another
// program wrote "VENDA DE PRODUTOS ", 'c' or "DINHEIRO" is counted where
// this program's own spelling is. Accents are part of the text ("Cartao" is
// not "Cartão"), as in that database. SQL compares these columns only by
// the two conditions below; scripts/verificar-marcas-caixa.sh (ctest
// marcas_caixa) fails on any other comparison not listed there with why.

// The SQL condition that `coluna` holds the kind `tipo` names: a parameter
// (":DSCAIXA", bound with the kind as written above) or the kind itself as
// a literal (caixaTipoSql). The kinds are plain ASCII, which the UPPER of
// every engine folds.
inline QString caixaDoTipoSql(const QString& coluna, const QString& tipo) {
    return QStringLiteral("UPPER(RTRIM(") + coluna + QStringLiteral(")) = UPPER(") + tipo + QLatin1Char(')');
}
// One of the kinds above as an SQL literal (they hold no quote).
inline QString caixaTipoSql(const QString& tipo) { return QLatin1Char('\'') + tipo + QLatin1Char('\''); }
// The SQL condition of a credit row (money in): dsDeb_Cred 'C' in any case.
inline QString caixaCreditoSql(const QString& coluna) {
    return QStringLiteral("UPPER(RTRIM(") + coluna + QStringLiteral(")) = 'C'");
}

// The payment means a row's dsExtenso names, for the summaries by means.
enum class MeioCaixa { Outro, Dinheiro, ChequeVista, ChequePrazo, Cartao, Prazo, Credito, Deposito };

inline MeioCaixa meioDaLinhaCaixa(const QString& dsExtenso) {
    struct Par {
        const char16_t* texto;
        MeioCaixa meio;
    };
    static constexpr Par meios[] = {{u"Dinheiro", MeioCaixa::Dinheiro},    {u"Ch a Vista", MeioCaixa::ChequeVista},
                                    {u"Ch a Prazo", MeioCaixa::ChequePrazo}, {u"Cartão", MeioCaixa::Cartao},
                                    {u"Vend Prazo", MeioCaixa::Prazo},       {u"Credito", MeioCaixa::Credito},
                                    {u"Depóst Bancário", MeioCaixa::Deposito}};
    const QString lido = codigoParaComparar(dsExtenso);
    for (const Par& p : meios)
        if (lido == codigoParaComparar(QString::fromUtf16(p.texto))) return p.meio;
    return MeioCaixa::Outro;
}
