#include <gtest/gtest.h>

#include "customers/CadastroCliente.h"
#include "customers/CadastroTelefone.h"
#include "customers/ConsultaClientes.h"
#include "customers/ContratosClientes.h"
#include "core/ClienteNaGravacao.h"
#include "platform/Excecao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioClientes.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/sale/CaixasAoMesmoTempo.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CadastroClienteTest {

namespace {

class CadastroDeClientes : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarClientes([this](const QString& sql) { conexao().executar(sql); });
    }
    QString valor(const QString& sql, int codigo) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.param(QStringLiteral("C"), codigo);
        q.open();
        return q.eof() ? QStringLiteral("<nenhuma>") : q.campo(0).asString().trimmed();
    }
    int contar(const QString& tabela, int codigo) {
        return valor(QStringLiteral("Select Count(*) From %1 Where cdPessoa = :C").arg(tabela), codigo).toInt();
    }
    TRegistroCliente carregar(int codigo) {
        TFiltroClientes f;
        f.filtro = FiltroCliente::Codigo;
        f.texto = QString::number(codigo);
        for (const TLinhaCliente& l : consultarClientes(conexao(), f))
            if (l.valor(QStringLiteral("Codigo")).toInt() == codigo) return clienteDaLinha(conexao(), l, false);
        ADD_FAILURE() << "cliente " << codigo << " não listado";
        return {};
    }
    static TRegistroCliente novoIndividuo() {
        TRegistroCliente c;
        c.nome = QStringLiteral("PAULO NOVO");
        c.cpf = QStringLiteral("52998224725");
        c.dtCadastro = QDate(2024, 5, 2);
        c.nascimento = QDate(2000, 1, 31);
        c.cdTipo = 1;
        c.cdRegiao = 1;
        c.cdVendedor = 50;
        c.limiteCredito = *Currency::deTexto(u"123.456");
        c.logradouro = QStringLiteral("RUA NOVA");
        c.numero = QStringLiteral("1");
        c.bairro = QStringLiteral("CENTRO");
        c.cidade = QStringLiteral("SAO PAULO");
        c.cdMunicipio = QStringLiteral("3550308");
        c.uf = QStringLiteral("SP");
        c.cep = QStringLiteral("01001-000");
        c.telefone = QStringLiteral("  11 5555-0000 ");
        c.tipoTelefone = QStringLiteral("CASA");
        return c;
    }
    const TCarimboCadastro carimbo{QDate(2024, 5, 2), QStringLiteral("00051")};
};

} // namespace

TEST_P(CadastroDeClientes, InsereIndividuoComTelefone) {
    const int codigo = inserirCliente(conexao(), novoIndividuo(), carimbo);
    EXPECT_EQ(codigo, 1235) << "highest code plus one";
    EXPECT_EQ(valor(QStringLiteral("Select nmPessoa From Pessoa Where cdPessoa = :C"), codigo),
              QStringLiteral("PAULO NOVO"));
    EXPECT_EQ(valor(QStringLiteral("Select Ser From Pessoa Where cdPessoa = :C"), codigo), QStringLiteral("C"));
    EXPECT_EQ(valor(QStringLiteral("Select dsUsuario From Pessoa Where cdPessoa = :C"), codigo), QStringLiteral("51"));
    EXPECT_EQ(valor(QStringLiteral("Select dsCPF From P_Fisica Where cdPessoa = :C"), codigo),
              QStringLiteral("52998224725"));
    EXPECT_EQ(valor(QStringLiteral("Select dsExcluir From Cliente Where cdPessoa = :C"), codigo), QStringLiteral("S"));
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("Select dsLimCredito From Cliente Where cdPessoa = :C"));
        q.param(QStringLiteral("C"), codigo);
        q.open();
        EXPECT_DOUBLE_EQ(q.campo(0).asFloat(), 123.46) << "rounded to two decimals";
    }
    EXPECT_EQ(valor(QStringLiteral("Select dsCEP From Endereco Where cdPessoa = :C"), codigo),
              QStringLiteral("01001000"));
    EXPECT_EQ(valor(QStringLiteral("Select cdEndereco From Endereco Where cdPessoa = :C"), codigo),
              QString::number(codigo));
    const auto telefones = listarTelefones(conexao(), codigo);
    ASSERT_EQ(telefones.size(), 1u);
    EXPECT_EQ(telefones[0].numero, QStringLiteral("11 5555-0000"));
    EXPECT_EQ(telefones[0].cdTelefone, 3);
    EXPECT_EQ(contar(QStringLiteral("P_Juridica"), codigo), 0);

    // Loaded back as the list gives it.
    const TRegistroCliente lido = carregar(codigo);
    EXPECT_EQ(lido.cpf, QStringLiteral("52998224725"));
    EXPECT_EQ(lido.nascimento, QDate(2000, 1, 31));
    EXPECT_EQ(lido.cdMunicipio, QStringLiteral("3550308"));
    EXPECT_FALSE(lido.juridica);

    // Without a telephone no row is written.
    TRegistroCliente semTelefone = novoIndividuo();
    semTelefone.telefone.clear();
    const int outro = inserirCliente(conexao(), semTelefone, carimbo);
    EXPECT_EQ(outro, 1236);
    EXPECT_EQ(contar(QStringLiteral("Telefone"), outro), 0);
}

TEST_P(CadastroDeClientes, RuaAlteradaDuasVezesNoDiaGuardaAPrimeira) {
    TRegistroCliente c = carregar(101);
    const TVetorSped antes1 = vetorSped(c);
    c.logradouro = QStringLiteral("RUA NOVA 1");
    alterarCliente(conexao(), c, antes1, carimbo);
    // Each alteration rests on the record as read again after the last one.
    c = carregar(101);
    const TVetorSped antes2 = vetorSped(c);
    c.logradouro = QStringLiteral("RUA NOVA 2");
    alterarCliente(conexao(), c, antes2, carimbo);

    EXPECT_EQ(contar(QStringLiteral("PESSOA_ALT_SPED"), 101), 1);
    EXPECT_EQ(valor(QStringLiteral("Select nrCampo From PESSOA_ALT_SPED Where cdPessoa = :C"), 101), QStringLiteral("10"));
    EXPECT_EQ(valor(QStringLiteral("Select dsConteudoAnterior From PESSOA_ALT_SPED Where cdPessoa = :C"), 101),
              QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(valor(QStringLiteral("Select nmLogradouro From Endereco Where cdPessoa = :C"), 101),
              QStringLiteral("RUA NOVA 2"));

    // Another day records again.
    c = carregar(101);
    const TVetorSped antes3 = vetorSped(c);
    c.logradouro = QStringLiteral("RUA NOVA 3");
    alterarCliente(conexao(), c, antes3, {QDate(2024, 5, 3), QStringLiteral("51")});
    EXPECT_EQ(contar(QStringLiteral("PESSOA_ALT_SPED"), 101), 2);
}

// A limit another program stored with four decimals, read from the list and
// written back by an alteration of something else: it is rounded once, on its
// exact decimal, to the cents the register keeps.
TEST_P(CadastroDeClientes, LimiteDeCreditoLidoEGravadoNoDecimalExato) {
    struct Caso {
        const char* gravado;
        const char* esperado;
    };
    for (const Caso& caso : {Caso{"2.675", "2.68"}, Caso{"-0.145", "-0.15"}, Caso{"123456789012.3449", "123456789012.34"},
                             Caso{"99999999999.9951", "100000000000.00"}}) {
        SCOPED_TRACE(caso.gravado);
        {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("update Cliente set dsLimCredito = :V where cdPessoa = 101"));
            q.param(QStringLiteral("V"), *Currency::deTexto(QString::fromLatin1(caso.gravado)));
            q.execSQL();
        }
        TRegistroCliente c = carregar(101);
        EXPECT_EQ(c.limiteCredito, *Currency::deTexto(QString::fromLatin1(caso.gravado)));
        const TVetorSped antes = vetorSped(c);
        c.memo = QStringLiteral("ALTERADO");
        alterarCliente(conexao(), c, antes, carimbo);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("Select dsLimCredito From Cliente Where cdPessoa = 101"));
        q.open();
        EXPECT_EQ(q.campo(0).asCurrency(), *Currency::deTexto(QString::fromLatin1(caso.esperado)));
    }
}

TEST_P(CadastroDeClientes, CamposRegistradosNoSped) {
    // The state registration is never recorded; a blank value before is not either.
    TRegistroCliente c = carregar(103);
    ASSERT_TRUE(c.juridica);
    const TVetorSped antes = vetorSped(c);
    c.inscricaoEstadual = QStringLiteral("999");
    c.cnpj = QStringLiteral("11444777000161");
    c.complemento = QStringLiteral("SALA 2");   // blank before
    alterarCliente(conexao(), c, antes, carimbo);
    EXPECT_EQ(contar(QStringLiteral("PESSOA_ALT_SPED"), 103), 1);
    EXPECT_EQ(valor(QStringLiteral("Select nrCampo From PESSOA_ALT_SPED Where cdPessoa = :C"), 103), QStringLiteral("05"));
    EXPECT_EQ(valor(QStringLiteral("Select dsConteudoAnterior From PESSOA_ALT_SPED Where cdPessoa = :C"), 103),
              cenario::CNPJ_MERCADO_BOM);
    EXPECT_EQ(valor(QStringLiteral("Select dsInscricaoEstadual From P_Juridica Where cdPessoa = :C"), 103),
              QStringLiteral("999"));
}

TEST_P(CadastroDeClientes, IndividuoViraEmpresa) {
    TRegistroCliente c = carregar(102);
    const TVetorSped antes = vetorSped(c);
    c.juridica = true;
    c.cnpj = QStringLiteral("11444777000161");
    c.razaoSocial = QStringLiteral("JOAO ME");
    alterarCliente(conexao(), c, antes, carimbo);
    EXPECT_EQ(contar(QStringLiteral("P_Fisica"), 102), 0);
    EXPECT_EQ(valor(QStringLiteral("Select nmRazao From P_Juridica Where cdPessoa = :C"), 102), QStringLiteral("JOAO ME"));
    EXPECT_EQ(valor(QStringLiteral("Select existir From Pessoa Where cdPessoa = :C"), 102), QStringLiteral("J"));
}

TEST_P(CadastroDeClientes, AlteracaoQueFalhaNaoDeixaNadaPelaMetade) {
    TRegistroCliente c = carregar(102);
    const TVetorSped antes = vetorSped(c);
    c.cdPessoa = 555;   // gone
    c.nome = QStringLiteral("OUTRO");
    EXPECT_THROW(alterarCliente(conexao(), c, antes, carimbo), Excecao);
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_EQ(contar(QStringLiteral("P_Fisica"), 555), 0);
}

TEST_P(CadastroDeClientes, ExclusaoRecusadaComLancamentoPermitidaSem) {
    conexao().executar(QStringLiteral(
        "insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('000777', 101, 'C')"));
    EXPECT_TRUE(impedimentosExclusao(conexao(), 101).lancamentos);
    conexao().executar(QStringLiteral("insert into Objeto (nrObjeto, cdPessoa, dsModelo) values (1, 103, 'CENTRAL')"));
    const TImpedimentosExclusao e103 = impedimentosExclusao(conexao(), 103);
    EXPECT_FALSE(e103.lancamentos);
    EXPECT_TRUE(e103.equipamentos);

    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (1, 102, 'N', 0)"));
    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso) values (2, 102, 'S')"));
    const TImpedimentosExclusao e102 = impedimentosExclusao(conexao(), 102);
    EXPECT_FALSE(e102.lancamentos);
    EXPECT_FALSE(e102.equipamentos);
    EXPECT_EQ(e102.prevendasAbertas, 1);

    excluirCliente(conexao(), 102);
    for (const char* t : {"Pessoa", "Cliente", "P_Fisica", "Endereco", "Telefone"})
        EXPECT_EQ(contar(QString::fromLatin1(t), 102), 0) << t;
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento Where cdCliente = :C"), 102), QStringLiteral("0"));
    EXPECT_EQ(contar(QStringLiteral("Pessoa"), 101), 1);
}

// An open pre-sale another program marked 'n' (not launched) is counted in
// the question, so the deletion takes no more than the operator agreed to.
TEST_P(CadastroDeClientes, PrevendaAbertaComMarcaDeOutroProgramaEntraNaPergunta) {
    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (1, 102, 'N', 0)"));
    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (2, 102, 'n', 0)"));
    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (3, 102, 'a', 0)"));
    EXPECT_EQ(impedimentosExclusao(conexao(), 102).prevendasAbertas, 3);
    // One agreed to, three found: nothing deleted.
    EXPECT_EQ(excluirCliente(conexao(), 102, 1).prevendasNovas, 3);
    EXPECT_EQ(contar(QStringLiteral("Pessoa"), 102), 1);
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento Where cdCliente = :C"), 102), QStringLiteral("3"));
}

// A sale of the customer still being stored by another till (its launch
// inserted, not yet committed) when the deletion runs: the deletion waits for
// it and then refuses; the customer is never deleted under a launch that
// commits after it.
TEST_P(CadastroDeClientes, ExclusaoEsperaAVendaEmGravacaoEmOutroCaixaERecusa) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite has one writer at a time";
    ASSERT_FALSE(impedimentosExclusao(conexao(), 102).lancamentos);
    db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
    outroCaixa.definirStringConexao(banco().stringConexao());
    outroCaixa.abrir();
    outroCaixa.iniciarTransacao();
    outroCaixa.executar(
        QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('0004321', 102, 'F')"));

    std::atomic<bool> terminou{false};
    QString falha;
    std::thread exclusao([&] {
        try {
            db::Conexao c(QStringLiteral("Exclusao"));
            c.definirStringConexao(banco().stringConexao());
            c.abrir();
            excluirCliente(c, 102);
        } catch (const std::exception& e) {
            falha = mensagemDe(e);
        }
        terminou = true;
    });
    // Until the deletion waits on a lock (or is over: the fault).
    const bool esperando = esperarSessoesEmBloqueio(conexao(), 1, [&] { return terminou.load(); }) > 0;
    outroCaixa.confirmarTransacao();
    exclusao.join();
    EXPECT_TRUE(esperando) << "a deleção não esperou a venda em gravação";
    EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
    for (const char* t : {"Pessoa", "Cliente", "P_Fisica", "Endereco"})
        EXPECT_EQ(contar(QString::fromLatin1(t), 102), 1) << t;
    EXPECT_EQ(contar(QStringLiteral("Lancto"), 102), 1);
}

// A pre-sale of the customer loaded on a till (its in-use mark set, with the
// till that holds it, or without one as an older version sets it) stops the
// deletion: the look before the questions finds it, and so does the
// deletion itself when the till loaded it after that look. Nothing is
// deleted, the pre-sales stay; once the till lets it go the deletion runs as
// before and takes the open pre-sales with the customer.
TEST_P(CadastroDeClientes, PrevendaEmUsoNumCaixaImpedeAExclusao) {
    struct Caso {
        const char* nome;
        const char* marca;   // the columns the till's load sets
        const char* mensagem;
    };
    const Caso casos[] = {
        {"com o caixa", "dsEmUso = 'S', cdCaixaEmUso = 3, idEmUso = 'X'",
         "A pré-venda 5 deste cliente está em uso no caixa 3. Termine ou cancele a venda nesse caixa e exclua o "
         "cliente depois."},
        {"sem o caixa", "dsEmUso = 'S'",
         "A pré-venda 5 deste cliente está em uso em outro caixa. Termine ou cancele a venda nesse caixa e exclua o "
         "cliente depois."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from Orcamento"));
        conexao().executar(QStringLiteral(
            "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto, dsEmUso) values (5, 102, 'N', 0, 'N')"));
        conexao().executar(QStringLiteral(
            "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (6, 102, 'N', 0)"));
        const TImpedimentosExclusao livre = impedimentosExclusao(conexao(), 102);
        EXPECT_EQ(livre.prevendasAbertas, 2);
        EXPECT_TRUE(livre.mensagemPrevendaEmUso.isEmpty());
        // Loaded on a till after the operator's look, before the deletion.
        conexao().executar(QStringLiteral("update Orcamento set %1 where nrOrcamento = 5").arg(QLatin1String(c.marca)));
        const TImpedimentosExclusao recusada = excluirCliente(conexao(), 102);
        EXPECT_EQ(recusada.mensagemPrevendaEmUso, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(impedimentosExclusao(conexao(), 102).mensagemPrevendaEmUso, QString::fromUtf8(c.mensagem));
        for (const char* t : {"Pessoa", "Cliente", "P_Fisica", "Endereco"})
            EXPECT_EQ(contar(QString::fromLatin1(t), 102), 1) << t;
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento Where cdCliente = :C"), 102),
                  QStringLiteral("2"));
    }
    // The till lets it go.
    conexao().executar(QStringLiteral("update Orcamento set dsEmUso = 'N' where nrOrcamento = 5"));
    EXPECT_TRUE(excluirCliente(conexao(), 102).mensagemPrevendaEmUso.isEmpty());
    EXPECT_EQ(contar(QStringLiteral("Pessoa"), 102), 0);
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento Where cdCliente = :C"), 102), QStringLiteral("0"));
}

// What the customer register writes under a customer's code after another
// till deleted the customer (the screen still showing him): a telephone, the
// contract's visits. Refused with the message that says so, nothing written.
TEST_P(CadastroDeClientes, GravacaoDeClienteExcluidoEmOutroCaixaRecusada) {
    struct Caso {
        const char* nome;
        const char* tabela;
        const char* cliente;   // the name the message gives
        std::function<void(db::Conexao&)> gravar;
    };
    const Caso casos[] = {
        {"telefone", "Telefone", "",
         [](db::Conexao& c) {
             TTelefoneCliente t;
             t.cdPessoa = 102;
             t.numero = QStringLiteral("11 5555-0102");
             t.tipo = QStringLiteral("CASA");
             inserirTelefone(c, t);
         }},
        {"visitas do contrato", "Chamado", "JOAO D'AVILA",
         [](db::Conexao& c) {
             gravarChamados(c, {{102, QStringLiteral("JOAO D'AVILA"), 52, {QDate(2024, 6, 1)}, true}});
         }},
    };
    db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
    outroCaixa.definirStringConexao(banco().stringConexao());
    outroCaixa.abrir();
    excluirCliente(outroCaixa, 102);
    ASSERT_EQ(contar(QStringLiteral("Pessoa"), 102), 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = contar(QString::fromLatin1(c.tabela), 102);
        QString mensagem;
        try {
            c.gravar(conexao());
        } catch (const ErroClienteExcluido& e) {
            mensagem = e.mensagem();
        }
        EXPECT_EQ(mensagem, mensagemClienteExcluido(102, QString::fromUtf8(c.cliente)));
        EXPECT_TRUE(mensagem.contains(QStringLiteral("foi excluído em outro caixa"))) << mensagem.toStdString();
        EXPECT_EQ(contar(QString::fromLatin1(c.tabela), 102), antes);
        EXPECT_FALSE(conexao().emTransacao());
    }
}

TEST_P(CadastroDeClientes, DocumentoDuplicado) {
    EXPECT_EQ(outroClienteComDocumento(conexao(), 0, false, cenario::CPF_JOAO), QStringLiteral("102 - JOAO D'AVILA"));
    EXPECT_EQ(outroClienteComDocumento(conexao(), 102, false, cenario::CPF_JOAO), QString()) << "itself";
    EXPECT_EQ(outroClienteComDocumento(conexao(), 0, true, cenario::CNPJ_MERCADO_BOM),
              QStringLiteral("103 - MERCADO 100% BOM"));
    EXPECT_EQ(outroClienteComDocumento(conexao(), 0, false, QStringLiteral("   ")), QString());
}

// A CPF or CNPJ another program stored with its punctuation is the same
// document: the duplicate is found (the form keeps digits only).
TEST_P(CadastroDeClientes, DocumentoGravadoComPontuacaoEDuplicado) {
    conexao().executar(QStringLiteral("update P_Fisica set dsCPF = '123.456.789-09' where cdPessoa = 102"));
    conexao().executar(QStringLiteral("update P_Juridica set CGC = '11.222.333/0001-81' where cdPessoa = 103"));
    EXPECT_EQ(outroClienteComDocumento(conexao(), 0, false, cenario::CPF_JOAO), QStringLiteral("102 - JOAO D'AVILA"));
    EXPECT_EQ(outroClienteComDocumento(conexao(), 102, false, cenario::CPF_JOAO), QString()) << "itself";
    EXPECT_EQ(outroClienteComDocumento(conexao(), 0, true, cenario::CNPJ_MERCADO_BOM),
              QStringLiteral("103 - MERCADO 100% BOM"));
}

// The other customer marked a customer by another program in another case
// or with a trailing blank ('c', 'C '): its CPF or CNPJ was not found, and a
// second customer was stored with the same document without the question.
TEST_P(CadastroDeClientes, DocumentoDeClienteComMarcaDeOutroPrograma) {
    for (const char* ser : {"c", "C ", "c "}) {
        SCOPED_TRACE(ser);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update Pessoa set Ser = :s where cdPessoa in (102, 103)"));
        q.param(QStringLiteral("s"), QString::fromLatin1(ser));
        q.execSQL();
        EXPECT_EQ(outroClienteComDocumento(conexao(), 0, false, cenario::CPF_JOAO),
                  QStringLiteral("102 - JOAO D'AVILA"));
        EXPECT_EQ(outroClienteComDocumento(conexao(), 0, true, cenario::CNPJ_MERCADO_BOM),
                  QStringLiteral("103 - MERCADO 100% BOM"));
    }
}

// A customer's inclusion in doubt behind a connection pooler whose key the
// look-up claimed while the claim's own answer was lost: told in doubt, the
// annulled row stored. The next save tries the inclusion again under that
// key and fails on it; before, that read the annulled row's reference
// («CLIENTE») as the code stored: «gravada por outra tentativa», code 0,
// nothing stored. Now an annulled key is no stored one: the inclusion goes
// under a new key, once.
TEST_P(CadastroDeClientes, InclusaoComAChaveAnuladaGravadaComOutraChave) {
    const TRegistroCliente c = novoIndividuo();
    db::Operacao op = db::novaOperacao(QStringLiteral("CLIENTE"), 0);
    const QString anulada = op.chave;
    ASSERT_EQ(db::anularOperacaoEmDuvida(conexao(), op, db::prazoDaConsulta(conexao())),
              db::SituacaoOperacao::NaoGravada);
    const int antes = valor(QStringLiteral("Select Count(*) From Pessoa"), 0).toInt();
    const TInclusaoCliente r = incluirCliente(conexao(), c, carimbo, op);
    EXPECT_TRUE(r.situacao == TInclusaoCliente::Situacao::Gravada);
    EXPECT_FALSE(r.deOutraTentativa);
    ASSERT_GT(r.codigo, 0);
    EXPECT_EQ(valor(QStringLiteral("Select nmPessoa From Pessoa Where cdPessoa = :C"), r.codigo), c.nome);
    EXPECT_NE(op.chave, anulada);
    // Saved again under the key that took: that inclusion, not a second one.
    const TInclusaoCliente outra = incluirCliente(conexao(), c, carimbo, op);
    EXPECT_TRUE(outra.situacao == TInclusaoCliente::Situacao::Gravada);
    EXPECT_TRUE(outra.deOutraTentativa);
    EXPECT_EQ(outra.codigo, r.codigo);
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa"), 0).toInt(), antes + 1);
}

// Two tills including customers with the same CPF/CNPJ at once: each form
// looked, found no other and asked nothing; the second inclusion stored a
// second customer with the document, nobody asked. Now the inclusion looks
// again under its numbering lock and refuses, nothing stored; asked and
// answered Yes (the flag off), it stores.
TEST_P(CadastroDeClientes, DocumentoGravadoEmOutroCaixaDepoisDoOlharRecusaAInclusao) {
    db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
    outroCaixa.definirStringConexao(banco().stringConexao());
    outroCaixa.abrir();
    const struct {
        const char* nome;
        bool juridica;
        const char* documento;
    } casos[] = {{"CPF", false, "52998224725"}, {"CNPJ", true, "11444777000161"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TRegistroCliente c = novoIndividuo();
        c.juridica = caso.juridica;
        (caso.juridica ? c.cnpj : c.cpf) = QString::fromLatin1(caso.documento);
        if (caso.juridica) c.razaoSocial = QStringLiteral("PAULO NOVO LTDA");
        const QString tabela = caso.juridica ? QStringLiteral("P_Juridica Where CGC") : QStringLiteral("P_Fisica Where dsCPF");
        const auto comODocumento = [&] {
            return valor(QStringLiteral("Select Count(*) From %1 = '%2'").arg(tabela, QString::fromLatin1(caso.documento)), 0);
        };
        ASSERT_EQ(outroClienteComDocumento(conexao(), 0, caso.juridica, QString::fromLatin1(caso.documento)), QString());
        // The other till stores its customer after this form looked.
        TRegistroCliente doOutro = c;
        doOutro.nome = QStringLiteral("OUTRO CAIXA");
        const int codigoDoOutro = inserirCliente(outroCaixa, doOutro, carimbo);
        c.documentoSemOutro = true;
        db::Operacao op;
        QString mensagem;
        try {
            incluirCliente(conexao(), c, carimbo, op);
        } catch (const Excecao& e) {
            mensagem = e.mensagem();
        }
        EXPECT_EQ(mensagem, mensagemDocumentoDeOutroCaixa(caso.juridica, QStringLiteral("%1 - OUTRO CAIXA").arg(codigoDoOutro)));
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Outro caixa cadastrou este"))) << mensagem.toStdString();
        EXPECT_EQ(comODocumento(), QStringLiteral("1"));
        EXPECT_FALSE(conexao().emTransacao());
        // Saved again: asked, and Yes stores it with the same key.
        c.documentoSemOutro = false;
        const TInclusaoCliente r = incluirCliente(conexao(), c, carimbo, op);
        EXPECT_TRUE(r.situacao == TInclusaoCliente::Situacao::Gravada);
        EXPECT_EQ(comODocumento(), QStringLiteral("2"));
    }
}

// The same race on an alteration: the form of customer 101 looked and found
// no other customer with the CPF/CNPJ typed, another till then stored one
// with it; the alteration looks again under the same lock and refuses,
// nothing stored (both were stored before: two customers of one document,
// nobody asked); asked and answered Yes (the flag off), it stores.
TEST_P(CadastroDeClientes, DocumentoGravadoEmOutroCaixaDepoisDoOlharRecusaAAlteracao) {
    db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
    outroCaixa.definirStringConexao(banco().stringConexao());
    outroCaixa.abrir();
    const QString cpf = QStringLiteral("52998224725");
    const auto comOCpf = [&] {
        return valor(QStringLiteral("Select Count(*) From P_Fisica Where dsCPF = '%1'").arg(cpf), 0);
    };
    TRegistroCliente c = carregar(101);
    ASSERT_FALSE(c.juridica);
    const TVetorSped antes = vetorSped(c);
    c.cpf = cpf;
    ASSERT_EQ(outroClienteComDocumento(conexao(), 101, false, cpf), QString());
    TRegistroCliente doOutro = novoIndividuo();
    doOutro.nome = QStringLiteral("OUTRO CAIXA");
    doOutro.cpf = cpf;
    const int codigoDoOutro = inserirCliente(outroCaixa, doOutro, carimbo);
    c.documentoSemOutro = true;
    QString mensagem;
    try {
        alterarCliente(conexao(), c, antes, carimbo);
    } catch (const Excecao& e) {
        mensagem = e.mensagem();
    }
    EXPECT_EQ(mensagem, mensagemDocumentoDeOutroCaixa(false, QStringLiteral("%1 - OUTRO CAIXA").arg(codigoDoOutro)));
    EXPECT_EQ(comOCpf(), QStringLiteral("1"));
    EXPECT_FALSE(conexao().emTransacao());
    // Saved again: asked, and Yes stores it.
    c.documentoSemOutro = false;
    alterarCliente(conexao(), c, antes, carimbo);
    EXPECT_EQ(comOCpf(), QStringLiteral("2"));
}

TEST_P(CadastroDeClientes, TelefonesPorCodigo) {
    // A second telephone of 101 with the same number as the first.
    TTelefoneCliente t;
    t.cdPessoa = 101;
    t.numero = QStringLiteral("11 9999-0001");
    const int novo = inserirTelefone(conexao(), t);
    EXPECT_EQ(novo, 3);
    auto lista = listarTelefones(conexao(), 101);
    ASSERT_EQ(lista.size(), 3u);
    excluirTelefone(conexao(), lista[1]);   // one of the two equal numbers
    lista = listarTelefones(conexao(), 101);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[1].numero, QStringLiteral("11 9999-0001")) << "the other one stays";

    TTelefoneCliente alterado = lista[0];
    alterado.ramal = QStringLiteral("99");
    alterarTelefone(conexao(), alterado, lista[0]);
    EXPECT_EQ(listarTelefones(conexao(), 101)[0].ramal, QStringLiteral("99"));

    // A row without a code (another program's) is found by its number.
    conexao().executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (102, '2222')"));
    auto semCodigo = listarTelefones(conexao(), 102);
    ASSERT_EQ(semCodigo.size(), 1u);
    EXPECT_EQ(semCodigo[0].cdTelefone, 0);
    excluirTelefone(conexao(), semCodigo[0]);
    EXPECT_TRUE(listarTelefones(conexao(), 102).empty());
}

// Two rows without a code equal in every column (another program's) cannot
// be told apart: altered together, as they are deleted together, never
// refused as "changed on another till" when nobody touched them; a third
// equal row put by another till after the list is a change, and refused.
TEST_P(CadastroDeClientes, TelefonesIguaisSemCodigoAlteradosJuntos) {
    const QString igual =
        QStringLiteral("insert into Telefone (cdPessoa, nmTelefone, dsRamal, dsTelefone) values (102, '2222', '1', 'CASA')");
    const std::unique_ptr<db::Conexao> outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
    struct Caso {
        const char* nome;
        bool terceiraDoOutroCaixa;
        QStringList numeros;   // after the alteration
    };
    const Caso casos[] = {
        {"duas iguais", false, {QStringLiteral("3333"), QStringLiteral("3333")}},
        {"uma terceira igual posta por outro caixa", true,
         {QStringLiteral("2222"), QStringLiteral("2222"), QStringLiteral("2222")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from Telefone where cdPessoa = 102"));
        conexao().executar(igual);
        conexao().executar(igual);
        const std::vector<TTelefoneCliente> lista = listarTelefones(conexao(), 102);
        ASSERT_EQ(lista.size(), 2u);
        EXPECT_EQ(lista[0].cdTelefone, 0);
        if (caso.terceiraDoOutroCaixa) outroCaixa->executar(igual);
        TTelefoneCliente novo = lista[0];
        novo.numero = QStringLiteral("3333");
        db::Operacao op;
        QString recusa;
        try {
            EXPECT_EQ(alterarTelefone(conexao(), novo, lista[0], op).situacao, TInclusaoCliente::Situacao::Gravada);
        } catch (const Excecao& e) {
            recusa = e.mensagem();
        }
        EXPECT_EQ(recusa, caso.terceiraDoOutroCaixa ? mensagemTelefoneMudou(QStringLiteral("2222")) : QString());
        EXPECT_FALSE(conexao().emTransacao());
        QStringList numeros;
        for (const TTelefoneCliente& t : listarTelefones(conexao(), 102)) {
            numeros << t.numero;
            EXPECT_EQ(t.ramal, QStringLiteral("1"));
            EXPECT_EQ(t.tipo, QStringLiteral("CASA"));
        }
        EXPECT_EQ(numeros, caso.numeros);
    }
}

// A telephone listed on this till and then changed or deleted on another
// one: this till's deletion deletes nothing (never the other till's
// telephone, never "deleted" for a row it did not find) and says so; the
// other till's row stays as that till left it. By code and, for a row of
// another program, by number.
TEST_P(CadastroDeClientes, TelefoneMudadoEmOutroCaixaNaoEExcluidoAqui) {
    conexao().executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (102, '2222')"));
    db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
    outroCaixa.definirStringConexao(banco().stringConexao());
    outroCaixa.abrir();
    struct Caso {
        const char* nome;
        int pessoa;
        std::function<void(const TTelefoneCliente&)> outro;
        const char* numeroQueFica;   // null: none
    };
    const Caso casos[] = {
        {"ramal mudado", 101,
         [&](const TTelefoneCliente& t) {
             TTelefoneCliente novo = t;
             novo.ramal = QStringLiteral("77");
             alterarTelefone(outroCaixa, novo, t);
         },
         "11 3333-0002"},
        {"excluído", 101, [&](const TTelefoneCliente& t) { excluirTelefone(outroCaixa, t); }, nullptr},
        {"número mudado, sem código", 102,
         [&](const TTelefoneCliente& t) {
             TTelefoneCliente novo = t;
             novo.numero = QStringLiteral("3333");
             alterarTelefone(outroCaixa, novo, t);
         },
         "3333"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<TTelefoneCliente> antes = listarTelefones(conexao(), c.pessoa);
        ASSERT_FALSE(antes.empty());
        const TTelefoneCliente listado = antes.front();
        c.outro(listado);
        EXPECT_THROW(excluirTelefone(conexao(), listado), Excecao);
        EXPECT_FALSE(conexao().emTransacao());
        const std::vector<TTelefoneCliente> depois = listarTelefones(conexao(), c.pessoa);
        const bool fica = std::any_of(depois.begin(), depois.end(), [&](const TTelefoneCliente& t) {
            return c.numeroQueFica && t.numero == QString::fromUtf8(c.numeroQueFica) &&
                   (listado.cdTelefone == 0 || t.cdTelefone == listado.cdTelefone);
        });
        EXPECT_EQ(fica, c.numeroQueFica != nullptr);
        EXPECT_EQ(depois.size(), antes.size() - (c.numeroQueFica ? 0 : 1));
    }
}

// Two tills saving new customers (each with a telephone) at the same time
// never draw the same customer or telephone code.
TEST_P(CadastroDeClientes, DoisCaixasCriandoClientes) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite has one writer at a time";
    const NumerosDosCaixas r = emCaixasAoMesmoTempo(
        banco().stringConexao(), QStringLiteral("Caixa"), 2, 10, [](db::Conexao& c, int caixa, int vez) {
            TRegistroCliente n = CadastroDeClientes::novoIndividuo();
            n.nome = QStringLiteral("CAIXA %1 VEZ %2").arg(caixa).arg(vez);
            n.cpf.clear();
            const int codigo = inserirCliente(c, n, {QDate(2024, 5, 2), QStringLiteral("1")});
            return QString::number(codigo);
        });
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(r.numeros.size(), 20);
    EXPECT_EQ(QSet<QString>(r.numeros.begin(), r.numeros.end()).size(), 20);
    EXPECT_EQ(valor(QStringLiteral("Select Count(Distinct cdTelefone) From Telefone Where cdPessoa > :C"), 1234),
              QStringLiteral("20"));
}

// A customer whose address row was stored twice by older programs (two
// equal rows) is edited like any other: both rows take the new address; a
// change of either by another till since the read refuses it, and a third
// row in between too.
// A customer whose address rows another program wrote (one without a street,
// two filled ones, in every order): the record shows the main address, the
// one the sale's recipient and the printed copies take, with its own
// municipality; an alteration writes that row and leaves the others as they
// were. Both engines.
TEST_P(CadastroDeClientes, VariasLinhasDeEnderecoORegistroEAAlteracaoNaPrincipal) {
    std::vector<QString> linhas{QStringLiteral("NULL, '1', 'JATIUCA', 'MACEIO', '2704302', 'AL'"),
                                QStringLiteral("'RUA DAS FLORES', '10', 'CENTRO', 'CAMPINAS', '3509502', 'SP'"),
                                QStringLiteral("'ALAMEDA SANTOS', '20', 'JARDINS', 'SAO PAULO', '3550308', 'SP'")};
    std::sort(linhas.begin(), linhas.end());
    do {
        SCOPED_TRACE(QStringList({linhas[0], linhas[1], linhas[2]}).join(QStringLiteral(" / ")).toStdString());
        conexao().executar(QStringLiteral("delete from Endereco where cdPessoa = 102"));
        for (const QString& linha : linhas)
            conexao().executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, "
                                              "dsCidade, cdMunicipio, dsUF) values (102, %1)").arg(linha));
        TRegistroCliente c = carregar(102);
        EXPECT_EQ(QStringList({c.logradouro, c.numero, c.bairro, c.cidade, c.uf, c.cdMunicipio}).join(QLatin1Char('|')),
                  QStringLiteral("ALAMEDA SANTOS|20|JARDINS|SAO PAULO|SP|3550308"));
        const TVetorSped antes = vetorSped(c);
        c.numero = QStringLiteral("21");
        try {
            alterarCliente(conexao(), c, antes, carimbo);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        db::Query q(conexao());
        q.setSQL(QStringLiteral("Select COALESCE(nmLogradouro, '') as rua, nrNumero From Endereco "
                                "Where cdPessoa = 102 Order By COALESCE(nmLogradouro, '')"));
        q.open();
        QStringList gravadas;
        for (; !q.eof(); q.next())
            gravadas << q.campo(QStringLiteral("rua")).asString().trimmed() + QLatin1Char(' ') +
                            q.campo(QStringLiteral("nrNumero")).asString().trimmed();
        EXPECT_EQ(gravadas, (QStringList{QStringLiteral(" 1"), QStringLiteral("ALAMEDA SANTOS 21"),
                                         QStringLiteral("RUA DAS FLORES 10")}));
    } while (std::next_permutation(linhas.begin(), linhas.end()));
}

TEST_P(CadastroDeClientes, DoisEnderecosIguaisAlteradosJuntos) {
    const QString copia = QStringLiteral(
        "insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdMunicipio, dsUF, dsCEP) "
        "values (102, 'AVENIDA PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', '3550308', 'SP', '01310100')");
    conexao().executar(copia);
    ASSERT_EQ(contar(QStringLiteral("Endereco"), 102), 2);

    TRegistroCliente c = carregar(102);
    const TVetorSped antes = vetorSped(c);
    c.logradouro = QStringLiteral("RUA AUGUSTA");
    c.email = QStringLiteral("joao@exemplo.com");
    EXPECT_NO_THROW(alterarCliente(conexao(), c, antes, carimbo));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Endereco Where cdPessoa = :C and nmLogradouro = 'RUA AUGUSTA'"),
                    102),
              QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("Select dsEmail From Pessoa Where cdPessoa = :C"), 102),
              QStringLiteral("joao@exemplo.com"));

    // Another till, between the read and the save.
    const std::unique_ptr<db::Conexao> outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
    struct Caso {
        const char* nome;
        QString mudanca;
    };
    const Caso casos[] = {
        // One of the two rows only, by the engine's own row address.
        {"uma das duas linhas mudou",
         QStringLiteral("update Endereco set nrNumero = '7' where %1 = (select min(%1) from Endereco where cdPessoa = 102)")
             .arg(GetParam() == db::Motor::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid"))},
        {"uma terceira linha igual", copia},
    };
    const QString naAvenida = QStringLiteral(
        "Select Count(*) From Endereco Where cdPessoa = :C and nmLogradouro = 'AVENIDA PAULISTA' and nrNumero = '1000'");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from Endereco where cdPessoa = 102"));
        conexao().executar(copia);
        conexao().executar(copia);
        TRegistroCliente d = carregar(102);
        const TVetorSped antesD = vetorSped(d);
        d.logradouro = QStringLiteral("RUA DA CONSOLACAO");
        outroCaixa->executar(caso.mudanca);
        const QString depoisDoOutro = valor(naAvenida, 102);
        try {
            alterarCliente(conexao(), d, antesD, carimbo);
            ADD_FAILURE() << "gravou sobre o que o outro caixa mudou";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), mensagemClienteMudou(102));
        }
        EXPECT_EQ(valor(naAvenida, 102), depoisDoOutro);
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Endereco Where cdPessoa = :C and "
                                       "nmLogradouro = 'RUA DA CONSOLACAO'"),
                        102),
                  QStringLiteral("0"));
    }
}

INSTANCIAR_EM_CADA_BANCO(CadastroDeClientes);

// --- single-field rules --------------------------------------------------------------------

TEST(RegrasCadastroCliente, Documentos) {
    struct Caso {
        bool juridica;
        const char* numero;
        bool aceito;
    };
    const Caso casos[] = {
        {false, "", true},          {false, "52998224725", true},   {false, "52998224724", false},
        {false, "5299822472", false} /* 10 digits: the message, not an error */,
        {false, "529982247250", false}, {true, "11222333000181", true}, {true, "11222333000180", false},
        {true, "1122233300018", false}, {true, "   ", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const QString m = conferirDocumento(c.juridica, QString::fromLatin1(c.numero));
        EXPECT_EQ(m.isEmpty(), c.aceito) << m.toStdString();
        if (!c.aceito) {
            EXPECT_EQ(m, c.juridica ? QStringLiteral("CNPJ invalido redigite ou deixe em branco!")
                                    : QStringLiteral("CPF inválido redigite ou deixe em branco!"));
        }
    }
}

TEST(RegrasCadastroCliente, DiasDeVencimento) {
    const QString zero1 = QStringLiteral("O dia do vencimento não pode ser \"ZERO\", nem maior do que o dia 30 de cada mês!");
    const QString zero2 = QStringLiteral("O dia do vencimento não pode ser \"ZERO\",nem maior do que o dia 30 de cada mês!");
    const QString iguais = QStringLiteral("As datas de vencimento não podem ser iguais!");
    const QString numero = QStringLiteral("Digite o dia do vencimento, de 1 a 30.");
    struct Caso {
        int regra;
        bool editando;
        bool segundo;
        const char* dia1;
        const char* dia2;
        QString mensagem;
    };
    const Caso casos[] = {
        {0, true, false, "0", "", {}},            // Normal: no day of the month
        {2, true, false, "45", "", {}},           // days after the sale: any count
        {1, true, false, "31", "", zero1},        // Data base
        {1, false, false, "31", "", {}},          // browsing: nothing
        {1, true, false, "0", "", zero1},
        {1, true, false, "15", "", {}},           // the hidden second day is not read
        {1, true, false, "", "", numero},         // empty is refused with a message
        {1, true, false, "1x", "", numero},
        {3, true, false, "10", "10", iguais},     // Dois vencimentos
        {3, false, false, "10", "10", {}},
        {3, true, true, "10", "31", zero2},
        {3, true, true, "10", "", numero},
        {3, true, false, "10", "", {}},           // second not typed yet
        {3, true, true, "10", "20", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.regra) + " " + c.dia1 + "/" + c.dia2);
        EXPECT_EQ(conferirDiaVencimento(c.regra, c.editando, c.segundo, QString::fromLatin1(c.dia1),
                                        QString::fromLatin1(c.dia2)),
                  c.mensagem);
    }
}

TEST(RegrasCadastroCliente, CartaoFidelidadeModulo11) {
    EXPECT_EQ(numeroCartaoFidelidade(QStringLiteral("12")), QStringLiteral("124"));
    EXPECT_EQ(numeroCartaoFidelidade(QStringLiteral("5")), QStringLiteral("51"));
    EXPECT_EQ(numeroCartaoFidelidade(QStringLiteral("123456")), QStringLiteral("1234561"));
    EXPECT_THROW(numeroCartaoFidelidade(QStringLiteral("1234567")), Excecao) << "8 characters do not fit";
    EXPECT_THROW(numeroCartaoFidelidade(QString()), Excecao);
}

TEST(RegrasCadastroCliente, ValoresEMapa) {
    EXPECT_EQ(normalizarValor(QString()), QStringLiteral("0,00"));
    EXPECT_EQ(normalizarValor(QStringLiteral("12,5")), QStringLiteral("12,50"));
    EXPECT_EQ(normalizarValor(QStringLiteral("-3")), QStringLiteral("-3,00"));
    EXPECT_EQ(normalizarValor(QStringLiteral(",")), std::nullopt);
    EXPECT_EQ(normalizarValor(QStringLiteral("-")), std::nullopt);
    EXPECT_EQ(normalizarValor(QStringLiteral("1.234,565")), QStringLiteral("1234,57"));
    // Ties rounded on the typed digits, halves away from zero.
    for (const empates::Caso& c : empates::CASOS) {
        if (c.casas != 2) continue;
        EXPECT_EQ(normalizarValor(QString::fromLatin1(c.valor)), QString::fromLatin1(c.esperado)) << c.valor;
    }

    const QUrl url = urlDoMapa(QStringLiteral("RUA A & B, 10, SÃO PAULO-SP"));
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.path(), QStringLiteral("/maps"));
    const QByteArray texto = url.toEncoded();
    EXPECT_TRUE(texto.contains("&q=RUA%20A%20%26%20B%2C%2010%2C%20S%C3%83O%20PAULO-SP&jsv=143c")) << texto.data();
}

} // namespace arquivo_CadastroClienteTest
