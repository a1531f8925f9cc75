// A comanda or pre-sale whose lines another program (the waiter's terminal)
// or another till changes after this till loaded it: the store compares the
// lines it loaded (kept in the sale and in the crash mirror) with the lines
// under the pre-sale row's lock, and refuses the sale with what changed,
// writing nothing.

#include <gtest/gtest.h>

#include "core/Objetos.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/store/EspelhoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDate>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ItensDaComandaDepoisDaCargaTest {

namespace {

class ItensDaComandaDepoisDaCarga : public TesteEmBanco {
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

    // Pre-sale 123 of customer 2 with two lines (a comanda 57 of it when
    // `comanda`).
    void prevendaComDuasLinhas(bool comanda) {
        for (const char* t : {"Orcamento", "IteOrcamento", "Comanda", "Lancto"})
            conexao().executar(QStringLiteral("delete from ") + QLatin1String(t));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, "
                                          "dtEmissao, nrDesconto, vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, "
                                          "dsImpresso) values (123, 7, 2, 'P', '2026-12-17', 0, 30, 0, 0, 'P', 'N')"));
        conexao().executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, "
                                          "vlPreco, vlDesconto, dsSituacao) values (123, 1, 10, 2, 5, 0, 'N')"));
        conexao().executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, "
                                          "vlPreco, vlDesconto, dsSituacao) values (123, 2, 11, 1, 20, 0, null)"));
        if (comanda)
            conexao().executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values "
                                              "(57, 123, 0)"));
    }
};

} // namespace

// The load reads the lines; the other program writes through its own
// connection; then the store claims the pre-sale (writing it, or only
// checking it where the store leaves pre-sales as they are). A refused
// claim leaves the pre-sale and the launches as they were.
TEST_P(ItensDaComandaDepoisDaCarga, LinhasMudadasDepoisDaCargaRecusamAVenda) {
    const QString fim = QStringLiteral(": nada foi gravado e a venda continua na tela. Cancele esta venda e "
                                       "carregue-a de novo para vender o que ela tem agora.");
    struct Caso {
        const char* nome;
        bool comanda;
        const char* outroPrograma; // SQL, or ""
        QString recusa;            // empty when the sale goes
    };
    const Caso casos[] = {
        {"garçom junta um item à comanda", true,
         "insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, dsSituacao) "
         "values (123, 3, 12, 1, 7.5, 0, 'N')",
         QStringLiteral("A comanda 57 recebeu itens depois de carregada neste caixa (2 carregados, 3 agora)") + fim},
        {"item junto à pré-venda sem comanda", false,
         "insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, dsSituacao) "
         "values (123, 3, 12, 1, 7.5, 0, 'N')",
         QStringLiteral("A pré-venda de número: 000123 recebeu itens depois de carregada neste caixa (2 carregados, 3 "
                        "agora)") +
             fim},
        {"item tirado", true, "delete from IteOrcamento where cdIteLcto = 2",
         QStringLiteral("A comanda 57 teve itens tirados ou mudados depois de carregada neste caixa") + fim},
        {"item cancelado", true, "update IteOrcamento set dsSituacao = 'c' where cdIteLcto = 1",
         QStringLiteral("A comanda 57 teve itens tirados ou mudados depois de carregada neste caixa") + fim},
        {"quantidade mudada", true, "update IteOrcamento set nrQtd = 3 where cdIteLcto = 1",
         QStringLiteral("A comanda 57 teve itens tirados ou mudados depois de carregada neste caixa") + fim},
        {"preço mudado", false, "update IteOrcamento set vlPreco = 19.99 where cdIteLcto = 2",
         QStringLiteral("A pré-venda de número: 000123 teve itens tirados ou mudados depois de carregada neste "
                        "caixa") +
             fim},
        {"item trocado por outro com o mesmo número de linhas", true,
         "update IteOrcamento set cdProduto = 13 where cdIteLcto = 2",
         QStringLiteral("A comanda 57 teve itens tirados ou mudados depois de carregada neste caixa") + fim},
        {"nada mudou", true, "", QString()},
        {"só o cabeçalho mudou (a observação do garçom)", true,
         "update Orcamento set dsFlag = 'X' where nrOrcamento = 123", QString()},
    };
    for (const bool semBaixa : {false, true}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(QStringLiteral("%1%2").arg(QString::fromUtf8(caso.nome),
                                                    semBaixa ? QStringLiteral(" (sem baixa)") : QString())
                             .toStdString());
            prevendaComDuasLinhas(caso.comanda);
            const QString carregadas = linhasDaPrevenda(conexao(), 123);
            if (*caso.outroPrograma) {
                std::unique_ptr<db::Conexao> garcom = banco().novaConexao(QStringLiteral("Garcom"));
                garcom->executar(QString::fromUtf8(caso.outroPrograma));
            }
            const QString antes = lido(QStringLiteral("select dsImpresso, dsLancamento_1 from Orcamento"));
            QString recusa;
            {
                db::Transacao t(conexao());
                db::Query q(conexao());
                q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, vlValor) values "
                                        "('000124', 'F', 2, 30)"));
                q.execSQL();
                try {
                    if (semBaixa)
                        conferirPrevendaNaGravacao(q, QStringLiteral("000123"), 123, carregadas);
                    else
                        baixarPrevendaNaGravacao(q, QStringLiteral("000123"), 123, 2, QStringLiteral("S"),
                                                 QDate(2026, 12, 17), QStringLiteral("000124"), carregadas);
                    t.confirmar();
                } catch (const Excecao& e) {
                    recusa = e.mensagem();
                }
            }
            EXPECT_EQ(recusa, caso.recusa);
            if (!caso.recusa.isEmpty()) {
                EXPECT_EQ(lido(QStringLiteral("select dsImpresso, dsLancamento_1 from Orcamento")), antes);
                EXPECT_EQ(lido(QStringLiteral("select count(*) from Lancto")), QStringLiteral("0"));
            } else {
                EXPECT_EQ(lido(QStringLiteral("select count(*) from Lancto")), QStringLiteral("1"));
                if (!semBaixa) {
                    EXPECT_EQ(lido(QStringLiteral("select dsImpresso, dsLancamento_1 from Orcamento")),
                              QStringLiteral("S|000124"));
                }
            }
        }
    }
}

// A pre-sale kept by a mirror written before the lines were kept (nothing
// to compare) is sold as before.
TEST_P(ItensDaComandaDepoisDaCarga, SemLinhasGuardadasNadaSeCompara) {
    prevendaComDuasLinhas(true);
    conexao().executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                      "vlDesconto) values (123, 3, 12, 1, 7.5, 0)"));
    db::Transacao t(conexao());
    db::Query q(conexao());
    EXPECT_NO_THROW(baixarPrevendaNaGravacao(q, QStringLiteral("000123"), 123, 2, QStringLiteral("S"),
                                             QDate(2026, 12, 17), QStringLiteral("000124"), QString()));
}

// Pre-sale 123 made by the join of comandas 58 and 57 (their own pre-sales
// 121 and 122, 123 their principal): the refusal names the comandas the
// waiter knows, never the number the join made.
TEST_P(ItensDaComandaDepoisDaCarga, ComandasJuntadasSaoNomeadasPelasComandas) {
    const QString fim = QStringLiteral(": nada foi gravado e a venda continua na tela. Cancele esta venda e "
                                       "carregue-a de novo para vender o que ela tem agora.");
    const struct {
        const char* nome;
        const char* outroPrograma;
        QString recusa;
    } casos[] = {
        {"item junto", "insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, "
                       "dsSituacao) values (123, 3, 12, 1, 7.5, 0, 'N')",
         QStringLiteral("As comandas juntadas 57 e 58 receberam itens depois de carregadas neste caixa (2 carregados, "
                        "3 agora)") +
             fim},
        {"item mudado", "update IteOrcamento set nrQtd = 3 where cdIteLcto = 1",
         QStringLiteral("As comandas juntadas 57 e 58 tiveram itens tirados ou mudados depois de carregadas neste "
                        "caixa") +
             fim},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        prevendaComDuasLinhas(false);
        conexao().executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada, "
                                          "OrcamentoPrincipal) values (58, 121, 1, 123)"));
        conexao().executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada, "
                                          "OrcamentoPrincipal) values (57, 122, 1, 123)"));
        const QString carregadas = linhasDaPrevenda(conexao(), 123);
        {
            std::unique_ptr<db::Conexao> garcom = banco().novaConexao(QStringLiteral("Garcom"));
            garcom->executar(QString::fromUtf8(caso.outroPrograma));
        }
        QString recusa;
        db::Transacao t(conexao());
        db::Query q(conexao());
        try {
            baixarPrevendaNaGravacao(q, QStringLiteral("000123"), 123, 2, QStringLiteral("S"), QDate(2026, 12, 17),
                                     QStringLiteral("000124"), carregadas);
        } catch (const Excecao& e) {
            recusa = e.mensagem();
        }
        EXPECT_EQ(recusa, caso.recusa);
    }
}

INSTANCIAR_EM_CADA_BANCO(ItensDaComandaDepoisDaCarga);

// The mirror's pre-sale line carries the lines read at the load, so that a
// restore compares with what the operator saw before the stop; a line of an
// older mirror (without them) reads as nothing kept.
TEST(EspelhoLinhasDaPrevenda, LinhasLidasVoltamDoEspelho) {
    struct Caso {
        const char* nome;
        bool comanda;
        QString linhasLidas;
    };
    const Caso casos[] = {
        {"pré-venda", false, QStringLiteral("2:0a1b2c")},
        {"comanda", true, QStringLiteral("3:ffee00")},
        {"sem linhas guardadas", true, QString()},
        {"pré-venda sem linhas guardadas", false, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TPrevenda p;
        p._numero = QStringLiteral("000123");
        p._codigoVendedor = 7;
        p._codigoCliente = 2;
        p._isComanda = caso.comanda;
        p._linhasLidas = caso.linhasLidas;
        const TLinhaEspelhoPrevenda r = lerLinhaEspelhoPrevenda(linhaEspelhoPrevenda(p));
        EXPECT_EQ(r.numero, 123);
        EXPECT_EQ(r.codigoCliente, 2);
        EXPECT_EQ(r.comanda, caso.comanda);
        EXPECT_EQ(r.linhasLidas, caso.linhasLidas);
    }
    // A line an older till wrote.
    EXPECT_EQ(lerLinhaEspelhoPrevenda(QStringLiteral("000123|7|2|30|C")).linhasLidas, QString());
}

} // namespace arquivo_ItensDaComandaDepoisDaCargaTest
