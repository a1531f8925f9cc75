// A comanda's pre-sale whose printed mark another program left blank ('' or
// blanks): not printed, as the sale's load and store read it
// (condicaoPrevendaNaoImpressa). The merge of a table's comandas read it as
// printed: the comanda was not found and the merge refused it as «já foi
// faturada»; and a merged pre-sale so marked let the sale of the table's
// other comandas free the table while its bill was still open. Both engines.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/store/ComandaJuncao.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDate>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComandaComMarcaEmBrancoTest {

namespace {

class ComandaComMarcaEmBranco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db::Conexao& c = conexao();
        // Table 3: comandas 57, 58 and 60; table 4: comanda 59.
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 124"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values "
                                  "(6, 'Consumidor Final', 'C', 'S')"));
        c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                                  "vlServico, cdMesa, dsImpresso, dsEmUso) values "
                                  "(500, 7, 5, 30, 0, 0, 3, 'N', 'N'), (501, 9, 5, 20, 0, 0, 3, 'N', 'N'), "
                                  "(502, 7, 5, 10, 0, 0, 4, 'N', 'N'), (503, 7, 5, 15, 0, 0, 3, 'N', 'N')"));
        c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values "
                                  "(57, 500, 0), (58, 501, 0), (59, 502, 0), (60, 503, 0)"));
        c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                  "vlDesconto) values (500, 1, 1, 1, 30, 0), (501, 1, 2, 1, 20, 0), "
                                  "(502, 1, 4, 1, 10, 0), (503, 1, 1, 1, 15, 0)"));
        c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (3, 0), (4, 0)"));
        c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (500, 'P'), "
                                  "(501, 'P'), (502, 'P'), (503, 'P')"));
    }

    QStringList mesasEmUso() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.campo(0).asString() + QLatin1Char('|') + q.campo(1).asString();
        return r;
    }

    static TComandaListada comanda(const char* numero, int mesa, int orcamento) {
        return TComandaListada{QString::fromLatin1(numero), mesa, orcamento};
    }
};

TEST_P(ComandaComMarcaEmBranco, MarcaEmBrancoEhDeComandaAindaNaoFaturada) {
    for (const char* marca : {"''", "'  '"}) {
        SCOPED_TRACE(marca);
        SetUp();   // a fresh database for each mark
        if (HasFatalFailure()) return;
        db::Conexao& c = conexao();

        // The comanda program's pre-sales of comandas 57 and 58 so marked:
        // found, and merged.
        c.executar(QStringLiteral("update Orcamento set dsImpresso = %1 where nrOrcamento in (500, 501)")
                       .arg(QLatin1String(marca)));
        EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 3, QStringLiteral("58")), 501);
        QString recusa;
        int juntada = 0;
        try {
            TJuncaoComandas juncao(c, true);
            juntada = juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14)).nrOrcamento;
        } catch (const Excecao& e) {
            recusa = e.mensagem();
        }
        EXPECT_EQ(recusa, QString());
        EXPECT_EQ(juntada, 125);
        if (juntada == 0) continue;

        // The merged pre-sale then marked blank by another program: still to
        // be sold, it keeps table 3 in use when the sale of comanda 60, the
        // table's last open one, finishes it.
        c.executar(QStringLiteral("update Orcamento set dsImpresso = %1 where nrOrcamento = %2")
                       .arg(QLatin1String(marca))
                       .arg(juntada));
        ASSERT_EQ(mesasEmUso(), (QStringList{QStringLiteral("3|1"), QStringLiteral("4|0")}));
        const QList<int> mesas{3};
        db::Transacao venda(c);
        db::Query q(c);
        TFinalizacaoComandaBanco(&mesas).finalizaComanda_e_AbreMesa(503, q, true);
        EXPECT_EQ(mesasEmUso(), (QStringList{QStringLiteral("3|1"), QStringLiteral("4|0")}));
    }
}

INSTANCIAR_EM_CADA_BANCO(ComandaComMarcaEmBranco);

} // namespace

} // namespace arquivo_ComandaComMarcaEmBrancoTest
