// A launch of a return or a transfer (a customer's return «G», a return to a
// supplier «K»/«M», a transfer «Q») brought into an NF-e on the NF-e tab is
// turned into one note: its goods go back to stock once. Two tills storing a
// note of the same launch at once, or one till storing it twice, must not
// both store. The real import of the launch, then the real store on two
// connections, on both engines.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CaixasAoMesmoTempo.h"
#include "tests/sale/CenarioGravacao.h"

#include <barrier>
#include <mutex>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DevolucaoNaNotaTest {

namespace {

using cenario_gravacao::VendaEmBranco;

class DevolucaoNaNota : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    qint64 contar(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? 0 : q.campo(0).asLargeInt();
    }

    QString texto(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.campo(0).asString().trimmed();
    }

    // Launch `numero` of MARIA (person 2), status `status`, as the back
    // office leaves it: one line of product 2, 1 × 10,00.
    void lancamento(const QString& numero, const QString& status) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, cdComissao, dsModelo) values (:n, :s, 2, :d, 10, 0, 0, 4, '55')"),
                 {{"n", numero}, {"s", status}, {"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto, dsCFOP) values (:n, 2, :s, 1, 2, 1, 10, 10, '1202')"),
                 {{"n", numero}, {"s", status}});
    }

    // The launch as the NF-e tab imports it (the real statement), kept as
    // the screen keeps it.
    std::unique_ptr<TDevCliente> importar(const QString& numero, int natureza) {
        TFiltroLancamentoImportado f;
        f.abaVenda = false;
        f.tipoLancamento = 2;
        f.natureza = natureza;
        const QList<TLinhaLancamento> linhas = lerLancamentoImportado(modulo().conexao(), f, numero, 0, QString());
        if (linhas.isEmpty()) return nullptr;
        auto d = TDevCliente::Novo();
        d->_numero = numero;
        d->_codigoPessoa = linhas.first().cdPessoa;
        d->_valor = linhas.first().valor;
        d->_status = linhas.first().dsStatus;
        return d;
    }

    ui::RoteiroAtivo roteiro;
    std::mutex mensagens;
};

// The NF-e of the launch in `lista` (launch type 2), stored by the real
// store on `c`: its number, "" when refused.
QString gravarNota(db::Conexao& c, int caixa, const TLista<TDevCliente>& lista) {
    VendaEmBranco nota(c, caixa);
    nota.dest._CODIGO = QStringLiteral("2");
    nota.item(QStringLiteral("2"), 1, 10)->_CFOP = QStringLiteral("1202");
    nota.v.isNFC = false;
    nota.v.tipoLancamentoNFe = 2;
    nota.v.semFinanceiro = true;
    nota.v.pagamento = nullptr;
    nota.v.listaDeDevCliente = &lista;
    TGravacaoVenda g(c, nullptr);
    return g.salvarNotaFiscal_Fase2(nota.v) ? g.numeroDaNota : QString();
}

// The same launch, imported by two tills, stored by both at once: one note,
// the stock given back once; the other till is told which note holds the
// launch, and so is a till storing it again later. It used to store two
// notes of the one return (each moving the goods back), for each status.
TEST_P(DevolucaoNaNota, UmLancamentoNumaNotaSo) {
    struct Caso {
        const char* numero;
        const char* status;
        int natureza;
    };
    const Caso casos[] = {
        {"D501", "G", 1},   // Entrada Devolução de Clientes
        {"D502", "K", 2},   // Saída Devolução p/ Fornecedores
        {"D503", "M", 2},
        {"D504", "Q", 7},   // Saída p/ Transferência
        {"D505", "g", 1},   // another program's lower case
    };
    for (const Caso& caso : casos) {
        const QString numero = QString::fromLatin1(caso.numero);
        SCOPED_TRACE(caso.numero);
        lancamento(numero, QString::fromLatin1(caso.status));
        // Each till imports it before either stores.
        TLista<TDevCliente> lista1, lista2;
        auto d1 = importar(numero, caso.natureza);
        auto d2 = importar(numero, caso.natureza);
        ASSERT_TRUE(d1 && d2);
        lista1.Add(std::move(d1));
        lista2.Add(std::move(d2));

        const qint64 notas = contar(QStringLiteral("select count(*) from Lancto"));
        const QString estoqueAntes = texto(QStringLiteral("select nrQtdReal from Produto where cdProduto = 2"));
        const size_t antes = roteiro.mostradas().size();
        std::barrier largada(2);
        const NumerosDosCaixas r = emCaixasAoMesmoTempo(
            banco().stringConexao(), QStringLiteral("Devolucao"), 2, 1, [&](db::Conexao& c, int caixa, int) {
                largada.arrive_and_wait();
                return gravarNota(c, caixa, caixa == 1 ? lista1 : lista2);
            });
        EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(QLatin1Char('\n')).toStdString();
        QStringList gravadas;
        for (const QString& n : r.numeros)
            if (!n.isEmpty()) gravadas << n;
        QStringList mostradas;
        for (size_t i = antes; i < roteiro.mostradas().size(); ++i) mostradas << roteiro.mostradas()[i].texto;
        ASSERT_EQ(gravadas.size(), 1) << gravadas.join(QLatin1Char(',')).toStdString() << " / "
                                      << mostradas.join(QStringLiteral(" / ")).toStdString();
        const QString motivo = QStringLiteral("Motivo: O lançamento %1 já foi levado à nota do lançamento %2: não "
                                              "pode ser levado a outra nota.")
                                   .arg(numero, gravadas.first());
        ASSERT_EQ(mostradas.size(), 1);
        EXPECT_TRUE(mostradas.first().endsWith(motivo)) << mostradas.first().toStdString();
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), notas + 1);
        const QString estoqueDepois = texto(QStringLiteral("select nrQtdReal from Produto where cdProduto = 2"));

        // The same till storing it again: refused, nothing moves.
        EXPECT_TRUE(gravarNota(modulo().conexao(), 1, lista1).isEmpty());
        EXPECT_TRUE(roteiro.mostradas().back().texto.endsWith(motivo)) << roteiro.mostradas().back().texto.toStdString();
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), notas + 1);
        EXPECT_EQ(texto(QStringLiteral("select nrQtdReal from Produto where cdProduto = 2")), estoqueDepois)
            << "antes " << estoqueAntes.toStdString();
    }
}

// A launch cancelled, or turned into a note by another program (its link
// written), after the till imported it: the store refuses it, writing
// nothing, and says why.
TEST_P(DevolucaoNaNota, LancamentoCanceladoOuJaNaNotaNaoEGravado) {
    struct Caso {
        const char* nome;
        const char* mudanca;
        const char* motivo;
    };
    const Caso casos[] = {
        {"cancelado", "update Lancto set dsCancelado = 'S' where dsLancamento = 'D601'",
         "Motivo: O lançamento D601 foi cancelado e não pode ser levado à nota: retire-o da nota."},
        {"na nota de outro programa", "update Lancto set dsLancamento_1 = '009999' where dsLancamento = 'D601'",
         "Motivo: O lançamento D601 já foi levado à nota do lançamento 009999: não pode ser levado a outra nota."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from IteLcto where dsLancamento = 'D601'"));
        executar(QStringLiteral("delete from Lancto where dsLancamento = 'D601'"));
        lancamento(QStringLiteral("D601"), QStringLiteral("G"));
        TLista<TDevCliente> lista;
        auto d = importar(QStringLiteral("D601"), 1);
        ASSERT_TRUE(d);
        lista.Add(std::move(d));
        executar(QString::fromLatin1(caso.mudanca));
        const qint64 notas = contar(QStringLiteral("select count(*) from Lancto"));
        EXPECT_TRUE(gravarNota(modulo().conexao(), 1, lista).isEmpty());
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_TRUE(roteiro.mostradas().back().texto.endsWith(QString::fromUtf8(caso.motivo)))
            << roteiro.mostradas().back().texto.toStdString();
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), notas);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from PedidoVendido")), 0);
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(DevolucaoNaNota);

} // namespace arquivo_DevolucaoNaNotaTest
