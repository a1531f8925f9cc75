// A term sale with a loyalty prize stored while the same customer's record
// is saved on another till (PostgreSQL; SQLite has one writer at a time).
// The sale's store holds the customer's limit row (Cliente) when it compares
// the credit limit, and later holds the customer for the points; the record
// saves Pessoa, then Cliente. Both must end, each stored once, never one
// of them thrown out by the server as a deadlock.

#include <gtest/gtest.h>

#include "core/DOMCliente.h"
#include "core/DOMFator.h"
#include "core/DOMPremio.h"
#include "core/NEGUsoPontos.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/SessoesEmBloqueio.h"

#include <atomic>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PontosELimiteSemImpasseTest {

namespace {

class PontosELimiteSemImpasse : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) "
                                "values (2, 'PAULA FIEL', 'C', 'F', 'S')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado, dsLimCredito) values (2, 'N', 1000)"));
        executar(QStringLiteral("insert into Premio (idPremio, dsPremio, nrPontos) values (1, 'DESCONTO 10%', 50)"));
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, dschequedev, "
                                "CAMPO_16) values (1, 'N', 'S', 'N', 0)"));
        // 1000,00 bought two days ago: 100 points at 0,1 a real.
        const QDateTime compra = QDateTime(QDate::currentDate().addDays(-2), QTime(10, 0));
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                                "values ('000001', 2, 'F', 6, :q, :q)"),
                 {{"q", compra}});
        executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values ('000001', 2, 'F', 1000, 'Dinheiro', 'Venda de Produtos')"));
    }
};

TEST_P(PontosELimiteSemImpasse, VendaComPremioEAlteracaoDoClienteAoMesmoTempo) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite has one writer at a time";
    TCliente paula;
    paula.setCodigo(2);
    paula.setDtFidelizacao(QDateTime(QDate::currentDate().addDays(-100), QTime(0, 0)));
    auto fator = std::make_unique<TFator>();
    fator->setIdFator(1);
    fator->setVlFator(Currency::deBruto(1000));   // 0,1
    fator->setDiasExpiracao(30);
    paula.setFator(std::move(fator));
    TPremio premio;
    premio.setIdPremio(1);
    premio.setNrPontos(50);
    const QDateTime agora = QDateTime::currentDateTime();
    ASSERT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(conexao(), &paula, agora), 100);

    // The sale's store, up to its limit check: the customer's limit row held.
    db::Conexao& venda = conexao();
    venda.iniciarTransacao();
    TSituacaoFinanceira(venda).conferirLimiteNaGravacao(2, QDate::currentDate(), Currency::deBruto(100000));

    // The record saved on another till: Pessoa written, then Cliente, which
    // waits for the sale.
    std::atomic<bool> pessoaEscrita{false}, terminou{false};
    QString falhaDoCadastro;
    std::thread cadastro([&] {
        try {
            db::Conexao c(QStringLiteral("Cadastro"));
            c.definirStringConexao(banco().stringConexao());
            c.abrir();
            c.iniciarTransacao();
            try {
                c.executar(QStringLiteral("update Pessoa set nmPessoa = 'PAULA FIEL SOUZA' where cdPessoa = 2"));
                pessoaEscrita = true;
                c.executar(QStringLiteral("update Cliente set dsLimCredito = 1500 where cdPessoa = 2"));
                c.confirmarTransacao();
            } catch (...) {
                pessoaEscrita = true;
                c.desfazerTransacao();
                throw;
            }
        } catch (const std::exception& e) {
            falhaDoCadastro = mensagemDe(e);
        }
        terminou = true;
    });
    const std::unique_ptr<db::Conexao> olhar = banco().novaConexao(QStringLiteral("Olhar"));
    const bool esperando = esperarSessoesEmBloqueio(*olhar, 1, [&] { return terminou.load(); }) > 0;
    EXPECT_TRUE(pessoaEscrita.load());

    // The sale goes on to the points and commits.
    QString falhaDaVenda;
    try {
        db::Query q(venda);
        TNEGUsoPontos::RegistraUsoPontosFidelidade(q, &premio, &paula, QStringLiteral("000002"), QStringLiteral("F"), 2,
                                                   agora);
        venda.confirmarTransacao();
    } catch (const std::exception& e) {
        falhaDaVenda = mensagemDe(e);
        if (venda.emTransacao()) venda.desfazerTransacao();
    }
    cadastro.join();
    EXPECT_TRUE(esperando) << "a alteração do cadastro não esperou a venda";
    EXPECT_TRUE(falhaDaVenda.isEmpty()) << falhaDaVenda.toStdString();
    EXPECT_TRUE(falhaDoCadastro.isEmpty()) << falhaDoCadastro.toStdString();

    db::Query l(conexao());
    l.setSQL(QStringLiteral("select (select count(*) from UsoPontos where cdPessoa = 2) as usos, P.nmPessoa, "
                            "C.dsLimCredito from Pessoa P inner join Cliente C on C.cdPessoa = P.cdPessoa "
                            "where P.cdPessoa = 2"));
    l.open();
    EXPECT_EQ(l.campo(QStringLiteral("usos")).asInteger(), 1);
    EXPECT_EQ(l.campo(QStringLiteral("nmPessoa")).asString().trimmed(), QStringLiteral("PAULA FIEL SOUZA"));
    EXPECT_EQ(l.campo(QStringLiteral("dsLimCredito")).asCurrency(), Currency::deBruto(15000000));
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(PontosELimiteSemImpasse);

} // namespace arquivo_PontosELimiteSemImpasseTest
