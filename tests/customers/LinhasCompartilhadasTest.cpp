// Rows two tills share, written by one till after another till changed them
// since the first one read them: every write of the table below is refused
// with its message and leaves the other till's values as they were, on
// SQLite and PostgreSQL, each till on its own connection.

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/CadastroCliente.h"
#include "customers/CadastroTelefone.h"
#include "customers/ConsultaClientes.h"
#include "customers/JurosParcelas.h"
#include "platform/Excecao.h"
#include "platform/db/EscritaNaLinhaLida.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/customers/CenarioClientes.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LinhasCompartilhadasTest {

using namespace cenario_baixa;

namespace {

// Customer 5 of the settlement tests, with the instalment numbers the
// interest form keys its rows by.
void prepararCliente(db::Conexao& c) {
    prepararClienteDevedor(c);
    c.executar(QStringLiteral("update Parcela set nrParcelas = 1"));
}

// Every column of customer 5's instalments that a write of the table sets.
QStringList parcelasInteiras(db::Conexao& c) {
    return linhas(c, QStringLiteral("select dsDocumento, vlValor, vlAmortizado, vlAcrescimo, vlAcrescimoBaixa, "
                                    "vlDesconto, dsObservacao, dtPagamento from Parcela where cdPessoa = 5 "
                                    "order by dsStatus, dsLancamento, dsDocumento"),
                  "tmmmmmtd");
}

// Every row of customer 5's instalments and receipts a write of the
// settlement could touch.
QStringList parcelasERecibos(db::Conexao& c) { return parcelasInteiras(c) + cenario_baixa::recibos(c); }

// A write as a till makes it: `preparar` lays the rows down, `ler` reads on
// the till's connection what the write will rest on, `gravar` writes it
// there (throws when refused); `linhas` shows every row it could touch.
struct Escrita {
    std::function<void(db::Conexao&)> ler;
    std::function<void(db::Conexao&)> gravar;
    QString mensagem;
    std::function<void(db::Conexao&)> preparar = prepararCliente;
    std::function<QStringList(db::Conexao&)> linhas = parcelasERecibos;
};

// The interest save of instalment 100-1/2 as listed (the discount and the
// observation the grid shows untouched).
Escrita juros() {
    auto lista = std::make_shared<QList<TParcelaJuros>>();
    return {[lista](db::Conexao& c) {
                *lista = carregarParcelasJuros(c, 5, DATA_BAIXA.addDays(-3650), DATA_BAIXA, DATA_BAIXA);
                calcularJurosDasParcelas(*lista, v("2"), Currency());
            },
            [lista](db::Conexao& c) { gravarAcrescimosJuros(c, 5, *lista, [](const TParcelaJuros&) { return true; }); },
            {}};   // what the other till changed: the case's message
}

// The settlement of 100-1/2 (60,00) in cash: `acrescimo` on top of it, or
// `valor` less than its balance (a partial payment).
Escrita baixa(const char* valor, const char* acrescimo) {
    auto dados = std::make_shared<TDadosBaixa>();
    return {[=](db::Conexao& c) {
                *dados = cenario_baixa::baixa(c, {QStringLiteral("100-1/2")}, valor);
                dados->acrescimo = v(acrescimo);
                dados->recebido.dinheiro = v(valor) + v(acrescimo);
            },
            [dados](db::Conexao& c) { TBaixaParcelas(c).gravar(*dados); }, TBaixaParcelas::mensagemConcorrencia()};
}

// Every column of every row of the customer in the register's tables, as
// text.
QStringList cadastroInteiro(db::Conexao& c, int cdPessoa) {
    QStringList r;
    for (const char* tabela : {"Pessoa", "Cliente", "Endereco", "P_Fisica", "P_Juridica", "Telefone"}) {
        db::Query q(c);
        q.setSQL(QStringLiteral("select * from %1 where cdPessoa = :C order by 1").arg(QLatin1String(tabela)));
        q.param(QStringLiteral("C"), cdPessoa);
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList col{QString::fromLatin1(tabela)};
            for (int i = 0; i < q.quantidadeDeCampos(); ++i)
                col << q.nomeDoCampo(i).toLower() + QLatin1Char('=') +
                           (q.campo(i).isNull() ? QStringLiteral("null") : q.campo(i).asString().trimmed());
            r << col.join(QLatin1Char('|'));
        }
    }
    return r;
}

void prepararCadastro(db::Conexao& c) {
    cenario::criarClientes([&c](const QString& sql) { c.executar(sql); });
}

// The register's alteration of customer `cdPessoa` as the form makes it:
// the record read when shown, one field edited (the e-mail), saved whole.
Escrita cadastro(int cdPessoa) {
    auto registro = std::make_shared<TRegistroCliente>();
    Escrita e{[=](db::Conexao& c) {
                  TFiltroClientes f;
                  f.filtro = FiltroCliente::Codigo;
                  f.texto = QString::number(cdPessoa);
                  for (const TLinhaCliente& l : consultarClientes(c, f))
                      if (l.valor(QStringLiteral("Codigo")).toInt() == cdPessoa)
                          *registro = clienteDaLinha(c, l, false);
                  ASSERT_EQ(registro->cdPessoa, cdPessoa);
              },
              [=](db::Conexao& c) {
                  const TVetorSped antes = vetorSped(*registro);
                  TRegistroCliente editado = *registro;
                  editado.email = QStringLiteral("novo@exemplo.com");
                  alterarCliente(c, editado, antes, {QDate(2026, 12, 16), QStringLiteral("51")});
              },
              mensagemClienteMudou(cdPessoa)};
    e.preparar = prepararCadastro;
    e.linhas = [=](db::Conexao& c) { return cadastroInteiro(c, cdPessoa); };
    return e;
}

// The telephone form's alteration of customer 101's telephone 2 as listed:
// its extension edited.
Escrita telefone() {
    auto listado = std::make_shared<TTelefoneCliente>();
    Escrita e{[=](db::Conexao& c) {
                  for (const TTelefoneCliente& t : listarTelefones(c, 101))
                      if (t.cdTelefone == 2) *listado = t;
                  ASSERT_EQ(listado->cdTelefone, 2);
              },
              [=](db::Conexao& c) {
                  TTelefoneCliente editado = *listado;
                  editado.ramal = QStringLiteral("99");
                  alterarTelefone(c, editado, *listado);
              },
              mensagemTelefoneMudou(QStringLiteral("11 3333-0002"))};
    e.preparar = prepararCadastro;
    e.linhas = [](db::Conexao& c) { return cadastroInteiro(c, 101); };
    return e;
}

// The other till's change of instalment 100-1/2.
QString naParcela(const char* mudanca) {
    return QStringLiteral("update Parcela set ") + QString::fromUtf8(mudanca) +
           QStringLiteral(" where cdPessoa = 5 and dsDocumento = '100-1/2'");
}

class LinhaCompartilhada : public TesteEmBanco {};

TEST_P(LinhaCompartilhada, EscritaSobreColunaMudadaPorOutroCaixaRecusadaEDita) {
    struct Caso {
        const char* nome;
        std::function<Escrita()> escrita;
        QString mudanca;  // the other till's
        QString mensagem = {};  // when the write's message names the change
    };
    const auto cliente102 = [] { return cadastro(102); };
    const auto cliente103 = [] { return cadastro(103); };
    const Caso casos[] = {
{"juros × desconto", juros, naParcela("vlDesconto = 5"),
         QStringLiteral("A parcela 100-1/2 mudou desde que foi listada (o desconto passou de R$ 0,00 para R$ 5,00); nada foi gravado. Liste as parcelas de novo.")},
{"juros × observação", juros, naParcela("dsObservacao = 'PAGA DIA 20'"),
         QStringLiteral("A parcela 100-1/2 mudou desde que foi listada (a observação mudou); nada foi gravado. Liste as parcelas de novo.")},
{"juros × amortizado", juros, naParcela("vlAmortizado = 10"),
         QStringLiteral("A parcela 100-1/2 mudou desde que foi listada (o valor pago passou de R$ 0,00 para R$ 10,00); nada foi gravado. Liste as parcelas de novo.")},
{"juros × pagamento", juros, naParcela("dtPagamento = '2026-12-13'"),
         QStringLiteral("A parcela 100-1/2 mudou desde que foi listada (foi paga); nada foi gravado. Liste as parcelas de novo.")},
        {"baixa com acréscimo × acréscimo da baixa", [] { return baixa("60", "3"); }, naParcela("vlAcrescimoBaixa = 2")},
        {"baixa com acréscimo × acréscimo", [] { return baixa("60", "3"); }, naParcela("vlAcrescimo = 2")},
        {"baixa × desconto", [] { return baixa("60", "0"); }, naParcela("vlDesconto = 5")},
        {"baixa × amortizado", [] { return baixa("60", "0"); }, naParcela("vlAmortizado = 10")},
        {"baixa × pagamento", [] { return baixa("60", "0"); }, naParcela("dtPagamento = '2026-12-13'")},
        {"baixa parcial × documento", [] { return baixa("30", "0"); }, naParcela("dsDocumento = '100-1/2P'")},
        {"cadastro × nome", cliente102, QStringLiteral("update Pessoa set nmPessoa = 'JOAO DE AVILA' where cdPessoa = 102")},
        {"cadastro × ativo", cliente102, QStringLiteral("update Pessoa set dsAtivo = 'N' where cdPessoa = 102")},
        {"cadastro × data do cadastro", cliente102,
         QStringLiteral("update Pessoa set dtCadastro = '2024-02-21 00:00:00' where cdPessoa = 102")},
        {"cadastro × comissão", cliente102, QStringLiteral("update Pessoa set vlComissao = 2.5 where cdPessoa = 102")},
        {"cadastro × limite de crédito", cliente102,
         QStringLiteral("update Cliente set dsLimCredito = 800 where cdPessoa = 102")},
        {"cadastro × dia do vencimento", cliente102, QStringLiteral("update Cliente set nrDiaVenc = 15 where cdPessoa = 102")},
        {"cadastro × restrição", cliente102,
         QStringLiteral("update Cliente set dsRestricao = 'S', dsMotivo = 'CHEQUE DEVOLVIDO' where cdPessoa = 102")},
        {"cadastro × matriz", cliente102, QStringLiteral("update Cliente set cdMatriz = 101 where cdPessoa = 102")},
        {"cadastro × rua", cliente102,
         QStringLiteral("update Endereco set nmLogradouro = 'RUA AUGUSTA' where cdPessoa = 102")},
        {"cadastro × CEP", cliente102, QStringLiteral("update Endereco set dsCEP = '01310200' where cdPessoa = 102")},
        {"cadastro × CPF", cliente102, QStringLiteral("update P_Fisica set dsCPF = '52998224725' where cdPessoa = 102")},
        {"cadastro × nascimento", cliente102,
         QStringLiteral("update P_Fisica set dtNascimento = '1985-01-02 00:00:00' where cdPessoa = 102")},
        {"cadastro × razão social", cliente103,
         QStringLiteral("update P_Juridica set nmRazao = 'MERCADO BOM EIRELI' where cdPessoa = 103")},
        {"cadastro × contato", cliente103, QStringLiteral("update P_Juridica set nmContato = 'DONA ROSA' where cdPessoa = 103")},
        {"telefone × número", telefone, QStringLiteral("update Telefone set nmTelefone = '11 3333-0003' where cdTelefone = 2")},
        {"telefone × ramal", telefone, QStringLiteral("update Telefone set dsRamal = '13' where cdTelefone = 2")},
        {"telefone × tipo", telefone, QStringLiteral("update Telefone set dsTelefone = 'RECADO' where cdTelefone = 2")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        const Escrita escrita = caso.escrita();
        escrita.preparar(conexao());
        std::unique_ptr<db::Conexao> outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
        escrita.ler(conexao());
        outroCaixa->executar(caso.mudanca);
        const QStringList comOOutro = escrita.linhas(*outroCaixa);
        try {
            escrita.gravar(conexao());
            ADD_FAILURE() << "gravou sobre o que o outro caixa mudou";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), caso.mensagem.isEmpty() ? escrita.mensagem : caso.mensagem);
        }
        EXPECT_EQ(escrita.linhas(*outroCaixa), comOOutro);
    }
}

// The same writes with nobody in between go through: the guard names what
// was read, not more.
TEST_P(LinhaCompartilhada, SemOutroCaixaCadaEscritaGrava) {
    for (const auto& escrita : {juros(), baixa("60", "3"), baixa("30", "0"), cadastro(101), cadastro(102),
                                cadastro(103), cadastro(120), cadastro(1234), telefone()}) {
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        escrita.preparar(conexao());
        const QStringList antes = escrita.linhas(conexao());
        escrita.ler(conexao());
        EXPECT_NO_THROW(escrita.gravar(conexao()));
        EXPECT_NE(escrita.linhas(conexao()), antes);
    }
}

INSTANCIAR_EM_CADA_BANCO(LinhaCompartilhada);

// A column set from an expression that does not start from its stored
// value, or set twice, is refused before anything is sent: every other set
// takes the value read.
TEST(EscritaNaLinhaLida, ColunaSemValorLidoRecusada) {
    EXPECT_THROW(db::EscritaNaLinhaLida(QStringLiteral("Parcela"), QStringLiteral("1 = 1"))
                     .calcular(QStringLiteral("vlDesconto"), QStringLiteral(":X")),
                 Excecao);
    EXPECT_THROW(db::EscritaNaLinhaLida(QStringLiteral("Parcela"), QStringLiteral("1 = 1"))
                     .somar(QStringLiteral("vlDesconto"), v("1"))
                     .definir(QStringLiteral("VLDESCONTO"), v("1"), v("0")),
                 Excecao);
}

} // namespace

} // namespace arquivo_LinhasCompartilhadasTest
