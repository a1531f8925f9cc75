// The store's claim of a loaded pre-sale (baixarPrevendaNaGravacao) when
// the pre-sale's row changed since the load, written by another program or
// till: the refusal tells what changed, the claim of a pre-sale that did not
// change goes, and nothing is written by a refused claim.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDate>
#include <QVariant>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PrevendaMudadaNaGravacaoTest {

namespace {

class PrevendaMudadaNaGravacao : public TesteEmBanco {
protected:
    QString lido(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.quantidadeDeCampos(); ++i)
                c << (q.campo(i).isNull() ? QStringLiteral("null") : q.campo(i).asString().trimmed());
            r << c.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(';'));
    }
};

} // namespace

// Pre-sale 123 loaded for customer 2 (the load read its customer: 2, or 0
// where the row had none); between the load and the store the row is
// rewritten elsewhere. The claim either takes the row (dsImpresso S, the
// launch's number) or is refused with the reason, leaving the row as it is.
TEST_P(PrevendaMudadaNaGravacao, ClienteMudadoDitoEPrevendaSemClienteVendida) {
    struct Caso {
        const char* nome;
        const char* clienteNaLinha;   // SQL
        int clienteCarregado;
        const char* depois;           // SQL run after the load, or ""
        const char* recusa;           // "" when the claim goes
    };
    const Caso casos[] = {
        {"cliente mudado", "2", 2, "update Orcamento set cdCliente = 3 where nrOrcamento = 123",
         "A pré-venda de número: 000123 mudou de cliente em outra estação (era do cliente 2, agora é do cliente 3): "
         "nada foi gravado. Carregue-a de novo."},
        {"cliente tirado", "2", 2, "update Orcamento set cdCliente = null where nrOrcamento = 123",
         "A pré-venda de número: 000123 mudou de cliente em outra estação (era do cliente 2, agora não tem cliente): "
         "nada foi gravado. Carregue-a de novo."},
        {"faturada e mudada", "2", 2,
         "update Orcamento set cdCliente = 3, dsImpresso = 'S', dsLancamento_1 = '000900' where nrOrcamento = 123",
         "A pré-venda de número: 000123, já fora faturada anteriormente."},
        {"sem mudança", "2", 2, "", ""},
        {"sem cliente", "null", 0, "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from Orcamento"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, "
                                          "nrDesconto, vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso) "
                                          "values (123, 7, %1, 'P', '2026-12-17', 0, 29.9, 0, 0, 'P', 'N')")
                               .arg(QLatin1String(caso.clienteNaLinha)));
        if (*caso.depois) conexao().executar(QString::fromUtf8(caso.depois));
        const QString antes = lido(QStringLiteral("select dsImpresso, dsLancamento_1, cdCliente from Orcamento"));
        QString recusa;
        {
            db::Transacao t(conexao());
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, vlValor) values "
                                    "('000124', 'F', 2, 29.9)"));
            q.execSQL();
            try {
                baixarPrevendaNaGravacao(q, QStringLiteral("000123"), 123, caso.clienteCarregado, QStringLiteral("S"),
                                         QDate(2026, 12, 17), QStringLiteral("000124"));
                t.confirmar();
            } catch (const Excecao& e) {
                recusa = e.mensagem();
            }
        }
        EXPECT_EQ(recusa, QString::fromUtf8(caso.recusa));
        if (*caso.recusa) {
            EXPECT_EQ(lido(QStringLiteral("select dsImpresso, dsLancamento_1, cdCliente from Orcamento")), antes);
            EXPECT_EQ(lido(QStringLiteral("select count(*) from Lancto")), QStringLiteral("0"));
        } else {
            EXPECT_EQ(lido(QStringLiteral("select dsImpresso, dsLancamento_1 from Orcamento")),
                      QStringLiteral("S|000124"));
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(PrevendaMudadaNaGravacao);

} // namespace arquivo_PrevendaMudadaNaGravacaoTest
