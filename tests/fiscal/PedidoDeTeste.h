#pragma once
// One rich order to cancel (order 000012 of customer 10: two items of one
// product with a batch, credit used from two instalments, card receivables
// with their instalments, a bank row, a linked pre-sale) with the rows a
// careless cancellation would also touch, what each table holds, and what
// it holds once the order is cancelled without reusing the pre-sale.

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace pedido_de_teste {

using cenario_gravacao::linhas;

inline const QDateTime EMISSAO(QDate(2026, 12, 10), QTime(14, 30));
inline const QString JUSTIFICATIVA = QStringLiteral("CLIENTE DESISTIU DA COMPRA");

inline void exec(db::Conexao& c, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> p = {}) {
    db::Query q(c);
    q.setSQL(sql);
    for (const auto& [nome, valor] : p) {
        const QString n = QString::fromUtf8(nome);
        if (valor.typeId() == QMetaType::QDateTime)
            q.param(n, valor.toDateTime());
        else
            q.param(n, valor);
    }
    q.execSQL();
}

// The order 000012 of customer 10, and around it the rows that a careless
// cancellation would also touch.
inline void prepararPedido(db::Conexao& c) {
    for (auto [cod, nome] : {std::pair{10, "CLIENTE DO PEDIDO"}, {20, "CARTAO A"}, {21, "CARTAO B"}, {22, "CARTAO C"}})
        exec(c, QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (:C, :N)"),
             {{"C", cod}, {"N", QString::fromLatin1(nome)}});
    exec(c, QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values (501, 'CANETA', 10, 'N')"));
    exec(c, QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values (502, 'SERVICO', 0, 'N')"));
    exec(c, QStringLiteral("insert into IteLote (cdProduto, nrLote, nrQtd, dsLancamento, cdPessoa) values "
                           "(501, 'L1', 5, '', -1), (501, 'L1', 3, '000012', 10), (501, 'L2', 7, '', -1)"));
    auto lancto = [&](const char* n, int pessoa, const char* status, QVariant convenio, const QDateTime& emissao,
                      double valor) {
        exec(c, QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                               "vlAcrescimo, cdConvenio, dsModelo) values (:N, :P, :S, :E, :V, 2, 1, :C, '65')"),
             {{"N", QString::fromLatin1(n)}, {"P", pessoa}, {"S", QString::fromLatin1(status)}, {"E", emissao},
              {"V", valor}, {"C", convenio}});
    };
    // The store's rows are of the kind "Venda de Produtos".
    auto caixa = [&](const char* n, int pessoa, const char* status, const char* extenso, double valor,
                     const char* tipo = "Venda de Produtos") {
        exec(c, QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dtData, "
                               "dsCaixa) values (:N, :P, :S, :X, :V, :D, :T)"),
             {{"N", QString::fromLatin1(n)}, {"P", pessoa}, {"S", QString::fromLatin1(status)},
              {"X", QString::fromLatin1(extenso)}, {"V", valor}, {"D", EMISSAO}, {"T", QString::fromLatin1(tipo)}});
    };
    lancto("000012", 10, "F", QVariant(), EMISSAO, 101);
    lancto("000013", 10, "F", QVariant(), EMISSAO, 50);
    exec(c, QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, dsCFOP, "
                           "fl_Estoque, nrLote) values ('000012', 10, 'F', 1, 501, 2, '5102', 1, 'L1'), "
                           "('000012', 10, 'F', 2, 501, 1.5, '5102', 1, 'L1'), "
                           "('000012', 10, 'F', 3, 502, 1, '5933', 0, null), "
                           "('000013', 10, 'F', 1, 501, 4, '5102', 1, 'L1')"));
    // What the batch gave to each line, as the store records it.
    exec(c, QStringLiteral("insert into IteLctoLote (dsLancamento, cdPessoa, dsStatus, cdIteLcto, nrParte, cdProduto, "
                           "nrLote, nrQtd) values ('000012', 10, 'F', 1, 1, 501, 'L1', 2), "
                           "('000012', 10, 'F', 2, 1, 501, 'L1', 1.5), ('000013', 10, 'F', 1, 1, 501, 'L1', 4)"));
    caixa("000012", 10, "F", "Dinheiro", 60);
    caixa("000012", 10, "F", "Credito", 40);
    caixa("000013", 10, "F", "Dinheiro", 50);
    // An instalment of 000012 settled at the till: the cash was taken, its
    // row is no row of the sale.
    caixa("000012", 10, "F", "Dinheiro", 15, "Recebimento de Contas");
    exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor) values "
                           "('000012', 10, 'F', '000012-1/2', 30), ('000012', 10, 'F', '000012-2/2', 20), "
                           "('000013', 10, 'F', '000013-1/1', 50)"));
    // The customer's credit: one launch with two instalments, 30 and 20 used.
    lancto("C00001", 10, "Y", QVariant(), EMISSAO.addDays(-5), 100);
    exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, vlAmortizado, "
                           "dtPagamento) values ('C00001', 10, 'Y', 'C00001-1/3', 30, 30, :D), "
                           "('C00001', 10, 'Y', 'C00001-2/3', 50, 20, null), "
                           "('C00001', 10, 'Y', 'C00001-3/3', 20, 0, null)"),
         {{"D", EMISSAO}});
    // Card receivables of this order: the first card under the customer,
    // the second under its company, the third numbered "0" + the number.
    lancto("000012", 10, "B", 1, EMISSAO, 30);
    lancto("000012", 20, "B", 1, EMISSAO, 30);
    lancto("0000012", 21, "B", 2, EMISSAO, 30);
    caixa("000012", 10, "B", "Cartao", 30);
    caixa("000012", 20, "B", "Cartao", 30);
    caixa("0000012", 21, "B", "Cartao", 30);
    // Their instalments, as the store writes them.
    exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor) values "
                           "('000012', 10, 'B', 'CB10-1/1', 30), ('000012', 20, 'B', 'CB20-1/2', 15), "
                           "('000012', 20, 'B', 'CB20-2/2', 15), ('0000012', 21, 'B', 'CB21-1/1', 30)"));
    // ...and of order 9000012 of the same day, whose number ends the same way.
    lancto("9000012", 22, "B", 3, EMISSAO, 30);
    caixa("9000012", 22, "B", "Cartao", 30);
    exec(c, QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor) values "
                           "('9000012', 22, 'B', 'CB22-1/1', 30)"));
    // The sale's own bank row, and a settlement's row of the same number and day.
    exec(c, QStringLiteral("insert into MovConta (cdlancto, nrConta, dtdata, dstipo, vlValor, dsCheque, dsHistorico) "
                           "values (1, '0001-2', :D, 'C', 20, '000012', 'Transferencia/PIX no ato da venda'), "
                           "(2, '0001-2', :D, 'C', 15, '000012', 'Baixa de crediario')"),
         {{"D", EMISSAO}});
    exec(c, QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, dsEmUso, nrObjeto, "
                           "dsLancamento_1, cdProfissional) values (77, 10, 'S', 'S', 0, '000012', 3), "
                           "(78, 10, 'S', 'N', 0, '000013', 3)"));
}

// What each table holds, with the columns a cancellation may change.
inline QMap<QString, QStringList> estado(db::Conexao& c) {
    const QList<QPair<QString, QString>> consultas{
        {QStringLiteral("Lancto"),
         QStringLiteral("select dsLancamento, cdPessoa, dsStatus, COALESCE(dsCancelado, '-'), COALESCE(dsOBS, '-'), "
                        "case when dtCancelamento is null then 'aberto' else 'datado' end from Lancto")},
        {QStringLiteral("IteLcto"), QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdIteLcto from IteLcto")},
        {QStringLiteral("IteLctoLote"),
         QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdIteLcto, nrParte from IteLctoLote")},
        {QStringLiteral("Caixa"),
         QStringLiteral("select dsLancamento, cdPessoa, dsStatus, dsExtenso, dsCaixa from Caixa")},
        {QStringLiteral("Parcela"),
         QStringLiteral("select dsDocumento, CAST(vlAmortizado AS NUMERIC(10,2)), "
                        "case when dtPagamento is null then 'aberta' else 'paga' end from Parcela")},
        {QStringLiteral("MovConta"), QStringLiteral("select cdlancto from MovConta")},
        {QStringLiteral("Orcamento"),
         QStringLiteral("select nrOrcamento, dsImpresso, dsEmUso, COALESCE(dsLancamento_1, '-'), "
                        "COALESCE(cdProfissional, -1) from Orcamento")},
        {QStringLiteral("Produto"),
         QStringLiteral("select cdProduto, CAST(nrQtdReal AS NUMERIC(10,3)), dsAtivo from Produto")},
        {QStringLiteral("IteLote"),
         QStringLiteral("select nrLote, dsLancamento, CAST(nrQtd AS NUMERIC(10,3)) from IteLote")},
        {QStringLiteral("LogEventos"),
         QStringLiteral("select dsEvento, dsLancamento, cdUsuario, cdOpcao, CAST(vlValor AS NUMERIC(10,2)) "
                        "from LogEventos")},
    };
    QMap<QString, QStringList> r;
    for (const auto& [tabela, sql] : consultas) {
        QStringList l = linhas(c, sql);
        // Numbers read back as text differ between engines only in trailing zeros.
        for (QString& s : l) {
            s.replace(QRegularExpression(QStringLiteral("(\\.\\d*?)0+(?=\\||$)")), QStringLiteral("\\1"));
            s.replace(QRegularExpression(QStringLiteral("\\.(?=\\||$)")), QString());
        }
        l.sort();
        r[tabela] = l;
    }
    return r;
}

// The state after cancelling 000012 without reusing the pre-sale.
inline QMap<QString, QStringList> esperadoSemReaproveitar(QMap<QString, QStringList> e) {
    auto trocar = [&](const QString& tabela, const QString& de, const QString& para) {
        QStringList& l = e[tabela];
        const int i = l.indexOf(de);
        ASSERT_GE(i, 0) << tabela.toStdString() << ": " << de.toStdString();
        if (para.isEmpty())
            l.removeAt(i);
        else
            l[i] = para;
        l.sort();
    };
    trocar("Lancto", "000012|10|F|-|-|aberto", "000012|10|F|S|" + JUSTIFICATIVA + "|datado");
    trocar("Lancto", "000012|10|B|-|-|aberto", {});
    trocar("Lancto", "000012|20|B|-|-|aberto", {});
    trocar("Lancto", "0000012|21|B|-|-|aberto", {});
    trocar("Caixa", "000012|10|F|Dinheiro|Venda de Produtos", {});
    trocar("Caixa", "000012|10|F|Credito|Venda de Produtos", {});
    trocar("Caixa", "000012|10|B|Cartao|Venda de Produtos", {});
    trocar("Caixa", "000012|20|B|Cartao|Venda de Produtos", {});
    trocar("Caixa", "0000012|21|B|Cartao|Venda de Produtos", {});
    trocar("Parcela", "000012-1/2|0|aberta", {});
    trocar("Parcela", "000012-2/2|0|aberta", {});
    trocar("Parcela", "CB10-1/1|0|aberta", {});
    trocar("Parcela", "CB20-1/2|0|aberta", {});
    trocar("Parcela", "CB20-2/2|0|aberta", {});
    trocar("Parcela", "CB21-1/1|0|aberta", {});
    // 40 of credit: the most used instalment loses its 30, the next 10.
    trocar("Parcela", "C00001-1/3|30|paga", "C00001-1/3|0|aberta");
    trocar("Parcela", "C00001-2/3|20|aberta", "C00001-2/3|10|aberta");
    trocar("MovConta", "1", {});
    // 2 + 1,5 back into stock and into the batch's free row.
    trocar("Produto", "501|10|N", "501|13.5|S");
    trocar("IteLote", "L1||5", "L1||8.5");
    e["LogEventos"] = QStringList{QString(QStringLiteral("Cancelamento de Pedido, dest. 10 ") + JUSTIFICATIVA).left(50) +
                                  QStringLiteral("|000012|5|9|100")};
    return e;
}

} // namespace pedido_de_teste
