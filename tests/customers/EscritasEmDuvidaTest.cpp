// Every write that moves money, outside the sale, when the answer to its
// transaction is lost, on PostgreSQL through the suite's proxy: the
// customer settlement in cash (and cheque), the settlement by card, the
// card receivable, the interest save, a supply, a withdrawal and an order
// cancellation, each against each fault — the answer of the operation's key
// lost, the COMMIT's answer lost after it reached the server, the COMMIT
// never reaching it, the server slow on the COMMIT, the backend frozen at
// the COMMIT or at a statement before it, the form (or the till) started again while in doubt, the
// COMMIT's answer lost behind a connection pooler (whose old session the till cannot end). The
// operator retries as the messages say; afterwards the write is stored
// exactly once, what follows its commit ran once, and every message the
// operator read was true when it was shown.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "customers/CdRecJuros.h"
#include "customers/FrmReceberParcial.h"
#include "customers/RecebimentoCartao.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/CadCheque.h"
#include "payment/CaixaOperacoes.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/EntradasDoOperador.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/fixtures/ProcessoCongelado.h"
#include "tests/fixtures/ProxyPostgres.h"
#include "tests/fixtures/ServidorPostgresProprio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EscritasEmDuvidaTest {

using namespace cenario_baixa;


namespace {

enum class Falha {
    RespostaDaChave,    // the answer to the statement that writes the operation's key is lost
    CommitChegou,       // the COMMIT reaches the server, its answer is lost
    CommitNaoChegou,    // the COMMIT never reaches the server
    ServidorLento,      // the COMMIT takes two seconds on the server, its answer is lost
    BackendCongelado,   // the backend stops (SIGSTOP) inside the COMMIT
    CongeladoNoMeio,    // the backend stops (SIGSTOP) at a statement after the key, before the COMMIT
    ReinicioEmDuvida,   // the COMMIT's answer lost with the server out of reach; the form (the till) starts again
    // Behind a connection pooler (the till cannot end its old session, nor
    // know when it ended): the COMMIT's answer lost after it reached the
    // server; the COMMIT never reaching it.
    IntermediarioCommitChegou,
    IntermediarioCommitNaoChegou,
};

std::string nomeDaFalha(const ::testing::TestParamInfo<Falha>& info) {
    switch (info.param) {
    case Falha::RespostaDaChave: return "RespostaDaChave";
    case Falha::CommitChegou: return "CommitChegou";
    case Falha::CommitNaoChegou: return "CommitNaoChegou";
    case Falha::ServidorLento: return "ServidorLento";
    case Falha::BackendCongelado: return "BackendCongelado";
    case Falha::CongeladoNoMeio: return "CongeladoNoMeio";
    case Falha::ReinicioEmDuvida: return "ReinicioEmDuvida";
    case Falha::IntermediarioCommitChegou: return "IntermediarioCommitChegou";
    case Falha::IntermediarioCommitNaoChegou: return "IntermediarioCommitNaoChegou";
    }
    return "?";
}

qint64 numero(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.eof() || q.campo(0).isNull() ? 0 : q.campo(0).asLargeInt();
}

// Leaves a field as the operator does (the form's exit handlers run).
void sair(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}
void digitar(QLineEdit* e, const QString& texto) {
    e->setText(texto);
    sair(e);
}

// One kind of write, as the operator drives it on a till whose connection
// and folder the test gives.
class Escrita {
public:
    virtual ~Escrita() = default;
    virtual const char* nome() const = 0;
    // The rows the write works on (admin's connection).
    virtual void preparar(db::Conexao& admin) = 0;
    // The form opened (the till started): `preencher` types what the
    // operator types before confirming.
    virtual void abrir(db::Conexao& caixa, const QString& pasta, bool preencher) = 0;
    // The form closed, the till gone (while in doubt).
    virtual void fechar() = 0;
    // The operator confirms (F2, "Salvar", ...).
    virtual void confirmar() = 0;
    // How many times it is stored.
    virtual qint64 gravadas(db::Conexao& admin) = 0;
    // What ran after the commit so far, and what one store runs.
    virtual QStringList posCommit(db::Conexao& admin) = 0;
    virtual QStringList posCommitDeUmaGravacao() const = 0;
    // The message that tells it was stored (empty: none of its own).
    virtual QString sucesso() const = 0;
    // A table the write changes one row of, for the slow and the frozen COMMIT.
    virtual QString tabelaDoCommit() const = 0;
};

// Customer 5 settles 60,00 of instalment 100-1/2: 40,00 in cash and 20,00
// in a cheque at sight (the installation registers cheques); no receipt.
class BaixaEmDinheiro : public Escrita {
public:
    const char* nome() const override { return "baixa em dinheiro"; }
    void preparar(db::Conexao& admin) override {
        prepararClienteDevedor(admin);
        admin.executar(QStringLiteral("insert into Configuracao (cdConfiguracao, ControleBancario, Campo_4) "
                                      "values (1, 0, 'S')"));
    }
    TContextoBaixa contexto(db::Conexao& caixa, const QString& pasta) {
        TContextoBaixa c;
        c.conexao = &caixa;
        c.posBaixa = &pos;
        c.codigoOperador = QStringLiteral("17");
        c.turno = 2;
        c.caixa = 3;
        c.dataNegocio = DATA_BAIXA;
        c.hoje = [] { return DATA_BAIXA; };
        c.baixaAutomaticaCredito = QStringLiteral("S");
        c.registrarCheques = [this](QWidget*, Currency valor, const TDadosLiquidacaoCheques&) {
            feitos << QStringLiteral("cheques ") + valor.formatar(2);
            return true;
        };
        c.pastaDoCaixa = pasta;
        return c;
    }
    void abrir(db::Conexao& caixa, const QString& pasta, bool preencher) override {
        form = std::make_unique<TFrmReceberParcial>(contexto(caixa, pasta));
        form->show();
        if (preencher) digitarBaixa();
    }
    virtual void digitarBaixa() {
        form->CbImprime->setChecked(false);
        digitar(form->EdtCdCliente, QStringLiteral("5"));
        digitar(form->EdtBaixa, QStringLiteral("60"));
        digitar(form->EdtDinheiro, QStringLiteral("40"));
        digitar(form->EdtChequeV, QStringLiteral("20"));
    }
    void fechar() override { form.reset(); }
    void confirmar() override {
        // A form that closed after storing takes no F2.
        if (form && form->isVisible()) form->BtnConfirmarClick();
    }
    qint64 gravadas(db::Conexao& admin) override {
        return numero(admin, QStringLiteral("select count(*) from Recibo where cdPessoa = 5"));
    }
    QStringList posCommit(db::Conexao&) override { return feitos + pos.feitos; }
    QStringList posCommitDeUmaGravacao() const override { return {QStringLiteral("cheques 20,00")}; }
    QString sucesso() const override { return QStringLiteral("Baixa Ok!"); }
    QString tabelaDoCommit() const override { return QStringLiteral("Recibo"); }

    struct Pos : IPosBaixa {
        QStringList feitos;
        void imprimirRecibo(const TResultadoBaixa& r, const TDadosBaixa&, bool quarenta, bool) override {
            feitos << QStringLiteral("recibo ") + (quarenta ? QStringLiteral("40") : QStringLiteral("A4")) +
                          (r.numeroDoRecibo.isEmpty() ? QStringLiteral(" sem número") : QString());
        }
        SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int cliente, const QDate&,
                                       const db::Operacao&, const std::function<bool(const db::Operacao&)>&) override {
            feitos << QStringLiteral("cartao %1 %2 %3").arg(valor.formatar(2), lancamento).arg(cliente);
            return SituacaoRecebivel::Gravado;
        }
        bool calcularJuros(QWidget*) override { return false; }
    } pos;
    QStringList feitos;
    std::unique_ptr<TFrmReceberParcial> form;
};

// The same 60,00 by card, with the 40-column receipt asked for.
class BaixaEmCartao : public BaixaEmDinheiro {
public:
    const char* nome() const override { return "baixa em cartão"; }
    void digitarBaixa() override {
        form->CbImprime->setChecked(true);
        digitar(form->EdtCdCliente, QStringLiteral("5"));
        digitar(form->EdtBaixa, QStringLiteral("60"));
        digitar(form->edtCartao, QStringLiteral("60"));
    }
    QStringList posCommitDeUmaGravacao() const override {
        return {QStringLiteral("cartao 60,00 100 5"), QStringLiteral("recibo 40")};
    }
    QString sucesso() const override { return {}; }
};

// The card part of a settlement of launch 100 (30,00 by debit card) stored
// as the card company's receivable.
class RecebivelDoCartao : public Escrita {
public:
    const char* nome() const override { return "recebível do cartão"; }
    void preparar(db::Conexao& admin) override {
        for (const char* sql : {
                 "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (40, 'Rede Adm', 'T', 'J', 'S')",
                 "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (60, 'Visa Loja', 'T', 'J', 'S')",
                 "insert into admCartao (cdPessoa, Prioridade) values (40, 1)",
                 "insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) values (60, 3, 4.5, 5, 2.5, 40)",
             })
            admin.executar(QString::fromUtf8(sql));
    }
    void abrir(db::Conexao& caixa, const QString& pasta, bool preencher) override {
        form = std::make_unique<TFrmRecebimentoCartao>(caixa, v("30"), QStringLiteral("100"), DATA_BAIXA,
                                                       QStringLiteral("17"), nullptr, pasta);
        form->show();
        if (preencher) {
            form->CbxPessoa->setCurrentIndex(0);
            form->CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
        }
    }
    void fechar() override { form.reset(); }
    void confirmar() override {
        if (form && !form->lancado()) form->BtnConfirmarClick();
    }
    qint64 gravadas(db::Conexao& admin) override {
        return numero(admin, QStringLiteral("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"));
    }
    QStringList posCommit(db::Conexao&) override { return {}; }
    QStringList posCommitDeUmaGravacao() const override { return {}; }
    QString sucesso() const override { return QStringLiteral("Lançamento realizado com sucesso!"); }
    QString tabelaDoCommit() const override { return QStringLiteral("Lancto"); }

    std::unique_ptr<TFrmRecebimentoCartao> form;
};

// Customer 5's overdue instalments (60,00 and 70,00) take a fine of 2 %:
// 1,20 and 1,40.
class SalvarJuros : public Escrita {
public:
    const char* nome() const override { return "juros"; }
    void preparar(db::Conexao& admin) override {
        prepararClienteDevedor(admin);
        admin.executar(QStringLiteral("update Parcela set nrParcelas = case dsDocumento when '100-2/2' then 2 else 1 "
                                      "end"));
    }
    void abrir(db::Conexao& caixa, const QString& pasta, bool preencher) override {
        form = std::make_unique<TFrmCdRecJuros>(caixa, QStringLiteral("5"), QStringLiteral("MARIA DEVEDORA | 5"),
                                                DATA_BAIXA, nullptr, pasta);
        form->show();
        if (preencher) {
            digitar(form->EdtJuros, QStringLiteral("0"));
            digitar(form->EdtMulta, QStringLiteral("2"));
            form->BtnMdExcluirClick();
        }
    }
    void fechar() override { form.reset(); }
    void confirmar() override {
        if (form && form->isVisible()) form->BtnMdSalvarClick();
    }
    qint64 gravadas(db::Conexao& admin) override {
        // Each save adds 2,60 to the two instalments.
        return numero(admin, QStringLiteral("select CAST(ROUND(sum(vlAcrescimo) * 100) AS INTEGER) from Parcela "
                                            "where cdPessoa = 5 and dsLancamento = '100'")) /
               260;
    }
    QStringList posCommit(db::Conexao&) override { return {}; }
    QStringList posCommitDeUmaGravacao() const override { return {}; }
    QString sucesso() const override { return QStringLiteral("Alteração Ok!"); }
    QString tabelaDoCommit() const override { return QStringLiteral("Parcela"); }

    std::unique_ptr<TFrmCdRecJuros> form;
};

// The receipts of the cash operations, counted.
class ImpressaoContada : public IImpressaoCaixa {
public:
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString&, const QString&, const QString& lancamento,
                                        Currency) override {
        impressos << QStringLiteral("comprovante ") + titulo.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                         lancamento;
    }
    QStringList impressos;
};

// A supply of 50,00 (or a withdrawal of 30,00 in cash) on till 03.
class OperacaoDeCaixa : public Escrita {
public:
    explicit OperacaoDeCaixa(int tipo) : tipo_(tipo) {}
    const char* nome() const override { return tipo_ == CAIXA_SUPRIMENTO ? "suprimento" : "sangria"; }
    void preparar(db::Conexao&) override {}
    void abrir(db::Conexao& caixa, const QString& pasta, bool preencher) override {
        registro = std::make_unique<TRegistroDeEventos>(caixa);
        operacao = std::make_unique<TCaixaOperacoes>(caixa, *registro);
        operacao->pastaDoCaixa = pasta;
        operacao->codigoOperador = QStringLiteral("17");
        operacao->dataServidor = QStringLiteral("14/12/2026");
        operacao->numeroDoCaixaECF = QStringLiteral("03");
        operacao->vTurno = QStringLiteral("2");
        operacao->textoBarraDeStatus = QStringLiteral("MARIA | Cx. 03 | Turno 2 | N");
        if (IImpressaoCaixa* antes = definirImpressaoCaixa(&impressora); antes != &impressora) anterior_ = antes;
        // The shift's start settles what the till left in doubt.
        if (!preencher) operacao->resolverEscritaPendente();
    }
    void fechar() override {
        definirImpressaoCaixa(anterior_);
        operacao.reset();
        registro.reset();
    }
    void confirmar() override {
        if (tipo_ == CAIXA_SUPRIMENTO)
            operacao->salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, v("50"), QStringLiteral("17"), QString(), 0);
        else
            operacao->salvarSupSangAberturaCaixa(CAIXA_SANGRIA, v("30"), QStringLiteral("17"),
                                                 QStringLiteral("TROCO PARA O BANCO"), SANGRIA_DINHEIRO);
    }
    qint64 gravadas(db::Conexao& admin) override {
        return numero(admin, QStringLiteral("select count(*) from Lancto where dsStatus = 'N' and cdTipo = 13"));
    }
    QStringList posCommit(db::Conexao& admin) override {
        QStringList r = impressora.impressos;
        for (qint64 i = numero(admin, QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'")); i > 0; --i)
            r << QStringLiteral("registro de eventos");
        return r;
    }
    QStringList posCommitDeUmaGravacao() const override {
        return {tipo_ == CAIXA_SUPRIMENTO ? QStringLiteral("comprovante SUPRIMENTO 1")
                                          : QStringLiteral("comprovante SANGRIA 1"),
                QStringLiteral("registro de eventos")};
    }
    QString sucesso() const override { return QStringLiteral("Lançamento confirmado com sucesso!"); }
    QString tabelaDoCommit() const override { return QStringLiteral("MovCaixa"); }

    int tipo_;
    ImpressaoContada impressora;
    IImpressaoCaixa* anterior_ = nullptr;
    std::unique_ptr<TRegistroDeEventos> registro;
    std::unique_ptr<TCaixaOperacoes> operacao;
};

// Order 000012 of customer 10 (one item, 60,00 in cash) cancelled.
class CancelarPedido : public Escrita {
public:
    const char* nome() const override { return "cancelamento de pedido"; }
    void preparar(db::Conexao& admin) override {
        for (const char* sql : {
                 "insert into Pessoa (cdPessoa, nmPessoa) values (10, 'CLIENTE DO PEDIDO')",
                 "insert into Produto (cdProduto, nmProduto, nrQtdReal, dsAtivo) values (501, 'CANETA', 10, 'S')",
                 "insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, vlAcrescimo, "
                 "dsModelo) values ('000012', 10, 'F', '2026-12-10', 60, 0, 0, '65')",
                 "insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, dsCFOP, "
                 "fl_Estoque) values ('000012', 10, 'F', 1, 501, 2, '5102', 1)",
                 "insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dtData) values "
                 "('000012', 10, 'F', 'Dinheiro', 60, '2026-12-10')",
             })
            admin.executar(QString::fromUtf8(sql));
    }
    void abrir(db::Conexao& caixa, const QString& pasta, bool) override {
        registro = std::make_unique<TRegistroDeEventos>(caixa);
        regras = std::make_unique<TCancelamentoPedido>(caixa, registro.get(), TAmbienteCancelamento{5, false});
        regras->pastaDoCaixa = pasta;
        pedido = {};
        // The form's start settles a cancellation left in doubt.
        if (regras->resolverEscritaPendente()) pedido = {};
    }
    void fechar() override {
        regras.reset();
        registro.reset();
    }
    void confirmar() override {
        // The operator searches (F3) when the form shows nothing, then confirms.
        if (pedido.vazio() && !regras->localizarLancamento(0, QStringLiteral("000012"), pedido)) return;
        if (regras->cancelarLancamento(0, QStringLiteral("000012"), QStringLiteral("CLIENTE DESISTIU DA COMPRA"),
                                       pedido) ||
            regras->gravado())
            pedido = {};
    }
    qint64 gravadas(db::Conexao& admin) override {
        return numero(admin, QStringLiteral("select count(*) from Lancto where dsCancelado = 'S'"));
    }
    QStringList posCommit(db::Conexao& admin) override {
        QStringList r;
        for (qint64 i = numero(admin, QStringLiteral("select count(*) from LogEventos where cdOpcao = '9'")); i > 0; --i)
            r << QStringLiteral("registro de eventos");
        return r;
    }
    QStringList posCommitDeUmaGravacao() const override { return {QStringLiteral("registro de eventos")}; }
    QString sucesso() const override { return QStringLiteral("Pedido cancelado com sucesso!"); }
    QString tabelaDoCommit() const override { return QStringLiteral("Lancto"); }

    std::unique_ptr<TRegistroDeEventos> registro;
    std::unique_ptr<TCancelamentoPedido> regras;
    TPedidoEncontrado pedido;
};

std::vector<std::unique_ptr<Escrita>> escritas() {
    std::vector<std::unique_ptr<Escrita>> r;
    r.push_back(std::make_unique<BaixaEmDinheiro>());
    r.push_back(std::make_unique<BaixaEmCartao>());
    r.push_back(std::make_unique<RecebivelDoCartao>());
    r.push_back(std::make_unique<SalvarJuros>());
    r.push_back(std::make_unique<OperacaoDeCaixa>(CAIXA_SUPRIMENTO));
    r.push_back(std::make_unique<OperacaoDeCaixa>(CAIXA_SANGRIA));
    r.push_back(std::make_unique<CancelarPedido>());
    return r;
}

// A message claims that nothing was stored.
bool dizNaoGravado(const QString& t) {
    for (const char* s : {"Nada foi gravado", "não foi gravad", "não foram gravad", "não foi cancelado",
                          "transação em andamento foi perdida",
                          "Não foi possível salvar", "Não foi possivel salvar", "Não foi possível cancelar",
                          "já fora cancelado", "Outro caixa alterou", "não está mais em aberto"})
        if (t.contains(QString::fromUtf8(s))) return true;
    return false;
}
bool emDuvida(const QString& t) { return t.startsWith(QStringLiteral("Não foi possível confirmar")); }

class EscritaDeDinheiroUmaVez : public ::testing::TestWithParam<Falha> {
protected:
    void TearDown() override {
        caixa_.reset();
        proxy_.reset();
        banco_.reset();
        servidor_.reset();
    }
    // A fresh database (on a cluster of the test's own when its backend is
    // to be stopped) and the proxy in front of it.
    bool novoBanco() {
        caixa_.reset();
        proxy_.reset();
        banco_.reset();
        BancoDeTeste::Opcoes o;
        if (congela()) {
            if (!servidor_) servidor_ = std::make_unique<ServidorPostgresProprio>();
            if (!servidor_->indisponivel().isEmpty()) {
                indisponivel_ = servidor_->indisponivel();
                return false;
            }
            o.servidorPg = servidor_->stringConexao();
        }
        banco_ = std::make_unique<BancoDeTeste>(db::Motor::PostgreSQL, o);
        if (!banco_->indisponivel().isEmpty()) {
            indisponivel_ = banco_->indisponivel();
            return false;
        }
        proxy_ = proxyNaFrente(banco_->stringConexao());
        indisponivel_ = proxy_->indisponivel();
        proxy_->comoIntermediario(intermediario());
        return indisponivel_.isEmpty();
    }
    // A till's connection through the proxy.
    db::Conexao& abrirCaixa(int tempoDeComando) {
        caixa_ = caixaPeloProxy(banco_->stringConexao(), *proxy_);
        caixa_->definirTempoDeComando(tempoDeComando);
        caixa_->definirTempoLimite(1);
        caixa_->abrir();
        return *caixa_;
    }
    db::Conexao& admin() { return banco_->conexao(); }
    // The cells whose backend is stopped (on a cluster of their own).
    bool congela() const { return GetParam() == Falha::BackendCongelado || GetParam() == Falha::CongeladoNoMeio; }
    bool intermediario() const {
        return GetParam() == Falha::IntermediarioCommitChegou || GetParam() == Falha::IntermediarioCommitNaoChegou;
    }

    void rodar(Escrita& e);

    std::unique_ptr<ServidorPostgresProprio> servidor_;
    std::unique_ptr<BancoDeTeste> banco_;
    std::unique_ptr<ProxyPostgres> proxy_;
    std::unique_ptr<db::Conexao> caixa_;
    QString indisponivel_;
};

// The statement that writes the operation's key.
const QByteArray COMANDO_DA_CHAVE = "Insert Into OperacaoCaixa";

void EscritaDeDinheiroUmaVez::rodar(Escrita& e) {
    using C = ProxyPostgres::Corte;
    const Falha falha = GetParam();
    if (!novoBanco()) {
        if (BancoDeTeste::postgresExigido()) FAIL() << indisponivel_.toStdString();
        GTEST_SKIP() << indisponivel_.toStdString();
    }
    e.preparar(admin());
    QTemporaryDir pasta;
    const int tempoDeComando = congela() ? 2000 : 0;
    db::Conexao& caixa = abrirCaixa(tempoDeComando);
    // Behind the pooler the till knows it cannot end its old session.
    EXPECT_EQ(caixa.sessaoSemConfirmacao().isEmpty(), !intermediario()) << caixa.sessaoSemConfirmacao().toStdString();

    // Every message checked against the database at the moment it is shown.
    ui::RoteiroAtivo roteiro;
    QStringList mentiras;
    QStringList avisos;   // the messages that are no question, in order
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        const qint64 n = e.gravadas(admin());
        if (m.botoes == ui::Botoes::Ok) avisos << m.texto;
        if (n > 1) mentiras << QStringLiteral("gravada %1 vezes quando mostrou: %2").arg(n).arg(m.texto);
        if (n == 1 && dizNaoGravado(m.texto)) mentiras << QStringLiteral("gravada, mas mostrou: ") + m.texto;
        if (n == 0 && !e.sucesso().isEmpty() && m.texto == e.sucesso())
            mentiras << QStringLiteral("nada gravado, mas mostrou: ") + m.texto;
        return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
    };
    roteiro.roteiro().responderTexto = [](const QString&, const QString&, QString&) { return false; };

    e.abrir(caixa, pasta.path(), true);

    std::unique_ptr<ProcessoCongelado> congelado;
    switch (falha) {
    case Falha::RespostaDaChave: proxy_->cortarNo(COMANDO_DA_CHAVE, C::DepoisDeChegar); break;
    case Falha::CommitChegou:
    case Falha::IntermediarioCommitChegou: proxy_->cortarNo("COMMIT", C::DepoisDeChegar); break;
    case Falha::CommitNaoChegou:
    case Falha::IntermediarioCommitNaoChegou: proxy_->cortarNo("COMMIT", C::AntesDeChegar); break;
    case Falha::ServidorLento:
    case Falha::BackendCongelado: {
        const bool lento = falha == Falha::ServidorLento;
        admin().executar(
            QStringLiteral("CREATE FUNCTION kelv_no_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "IF current_setting('kelv.no_commit', true) IS DISTINCT FROM '1' THEN "
                           "PERFORM set_config('kelv.no_commit', '1', true); ") +
            (lento ? QStringLiteral("PERFORM pg_sleep(2); ") : QStringLiteral("PERFORM pg_advisory_xact_lock(4747); ")) +
            QStringLiteral("END IF; RETURN NULL; END $$"));
        admin().executar(QStringLiteral("CREATE CONSTRAINT TRIGGER no_commit AFTER INSERT OR UPDATE ON ") +
                         e.tabelaDoCommit() +
                         QStringLiteral(" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION kelv_no_commit()"));
        if (lento) {
            proxy_->cortarNo("COMMIT", C::DepoisDeChegar);
        } else {
            admin().executar(QStringLiteral("select pg_advisory_lock(4747)"));
            const pid_t processo = static_cast<pid_t>(numero(caixa, QStringLiteral("select pg_backend_pid()")));
            congelado = std::make_unique<ProcessoCongelado>(processo, ProcessoCongelado::AO_ESPERAR_TRAVA, 20000);
        }
        break;
    }
    case Falha::CongeladoNoMeio: {
        // The write's statement on the table waits (the lock the test holds)
        // and its backend is stopped there: the key is in, the COMMIT not sent.
        admin().executar(QStringLiteral(
            "CREATE FUNCTION kelv_no_meio() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF current_setting('kelv.no_meio', true) IS DISTINCT FROM '1' THEN "
            "PERFORM set_config('kelv.no_meio', '1', true); PERFORM pg_advisory_xact_lock(4747); "
            "END IF; RETURN NULL; END $$"));
        admin().executar(QStringLiteral("CREATE TRIGGER no_meio BEFORE INSERT OR UPDATE ON ") + e.tabelaDoCommit() +
                         QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION kelv_no_meio()"));
        admin().executar(QStringLiteral("select pg_advisory_lock(4747)"));
        const pid_t processo = static_cast<pid_t>(numero(caixa, QStringLiteral("select pg_backend_pid()")));
        congelado = std::make_unique<ProcessoCongelado>(processo, ProcessoCongelado::AO_ESPERAR_TRAVA, 20000);
        break;
    }
    case Falha::ReinicioEmDuvida:
        proxy_->cortarNo("COMMIT", C::DepoisDeChegar);
        proxy_->recusarConexoes(true);
        break;
    }

    QElapsedTimer relogio;
    relogio.start();
    e.confirmar();
    const qint64 primeira = relogio.elapsed();
    if (congela()) {
        EXPECT_TRUE(congelado->foiParado());
        // Answered within the command time-out and the look-up's margin
        // (and what a loaded machine adds); the stopped backend would hold
        // it until the lock below is released, that is for ever.
        EXPECT_LT(primeira, tempoDeComando + db::margemDaConsulta() + FOLGA_DE_CARGA_MS);
        admin().executar(QStringLiteral("select pg_advisory_unlock(4747)"));
        congelado->retomar();
    } else {
        EXPECT_EQ(proxy_->cortesFeitos(), 1);
    }
    if (falha == Falha::ReinicioEmDuvida) {
        ASSERT_FALSE(avisos.isEmpty());
        EXPECT_TRUE(emDuvida(avisos.last())) << avisos.join(QStringLiteral(" || ")).toStdString();
        // The till goes away in doubt; it starts again with the server back.
        e.fechar();
        caixa_.reset();
        proxy_->recusarConexoes(false);
        e.abrir(abrirCaixa(0), pasta.path(), false);
    }
    // The operator does as the messages say, until one says it was stored.
    for (int vez = 0; vez < 3; ++vez) {
        const bool concluida = e.gravadas(admin()) == 1 && e.posCommit(admin()).size() >= e.posCommitDeUmaGravacao().size() &&
                               (avisos.isEmpty() || !dizNaoGravado(avisos.last())) &&
                               (avisos.isEmpty() || !emDuvida(avisos.last()));
        if (concluida) break;
        if (falha == Falha::ReinicioEmDuvida && vez == 0 && e.gravadas(admin()) == 0) {
            // Told that it was not stored: the operator types it again.
            e.fechar();
            e.abrir(*caixa_, pasta.path(), true);
        }
        e.confirmar();
    }
    EXPECT_EQ(e.gravadas(admin()), 1) << avisos.join(QStringLiteral(" || ")).toStdString();
    EXPECT_EQ(e.posCommit(admin()), e.posCommitDeUmaGravacao()) << avisos.join(QStringLiteral(" || ")).toStdString();
    EXPECT_TRUE(mentiras.isEmpty()) << mentiras.join(QStringLiteral(" || ")).toStdString();
    if (!e.sucesso().isEmpty()) {
        ASSERT_FALSE(avisos.isEmpty());
        EXPECT_TRUE(avisos.last() == e.sucesso() || (avisos.last().contains(QStringLiteral("gravad")) &&
                                                     !dizNaoGravado(avisos.last()) && !emDuvida(avisos.last())))
            << avisos.join(QStringLiteral(" || ")).toStdString();
    }
    e.fechar();
}

} // namespace

TEST_P(EscritaDeDinheiroUmaVez, CadaEscritaGravadaUmaVez) {
    for (const auto& e : escritas()) {
        SCOPED_TRACE(e->nome());
        rodar(*e);
        if (IsSkipped()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Falhas, EscritaDeDinheiroUmaVez,
                         ::testing::Values(Falha::RespostaDaChave, Falha::CommitChegou, Falha::CommitNaoChegou,
                                           Falha::ServidorLento, Falha::BackendCongelado, Falha::CongeladoNoMeio,
                                           Falha::ReinicioEmDuvida, Falha::IntermediarioCommitChegou,
                                           Falha::IntermediarioCommitNaoChegou),
                         nomeDaFalha);

namespace {

// The settlement form while its settlement is in doubt, on PostgreSQL
// through the proxy: the COMMIT's answer is lost with the server out of
// reach.
class BaixaEmDuvidaNaTela : public ::testing::Test {
protected:
    void SetUp() override {
        banco_ = std::make_unique<BancoDeTeste>(db::Motor::PostgreSQL);
        if (!banco_->indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco_->indisponivel().toStdString();
            GTEST_SKIP() << banco_->indisponivel().toStdString();
        }
        proxy_ = proxyNaFrente(banco_->stringConexao());
        ASSERT_TRUE(proxy_->indisponivel().isEmpty()) << proxy_->indisponivel().toStdString();
        caixa_ = caixaPeloProxy(banco_->stringConexao(), *proxy_);
        caixa_->definirTempoLimite(1);
        caixa_->abrir();
    }
    // Customer 5's 60,00 settlement confirmed with its COMMIT's answer lost
    // and the server out of reach: the form in doubt, told once.
    void baixaEmDuvida() {
        e.preparar(banco_->conexao());
        roteiro.roteiro().responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
        };
        e.abrir(*caixa_, pasta.path(), true);
        proxy_->cortarNo("COMMIT", ProxyPostgres::Corte::DepoisDeChegar);
        proxy_->recusarConexoes(true);
        e.form->BtnConfirmarClick();
        ASSERT_EQ(textos(), QStringList{emDuvida});
        // The server ends the COMMIT it got on its own time (nothing of the
        // till waited for it): ended before the server is back, F2 finds it
        // stored.
        ASSERT_TRUE(proxy_->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
    }
    QStringList textos() const {
        QStringList t;
        for (const ui::Mensagem& m : roteiro.mostradas()) t << m.texto;
        return t;
    }

    std::unique_ptr<BancoDeTeste> banco_;
    std::unique_ptr<ProxyPostgres> proxy_;
    std::unique_ptr<db::Conexao> caixa_;
    BaixaEmDinheiro e;
    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    const QString emDuvida = QStringLiteral("Não foi possível confirmar se a baixa de R$ 60,00 do cliente 5 foi "
                                            "gravada. Verifique a conexão e tente novamente.");
};

} // namespace

// Every entry that would change what the settlement stores is refused with
// the settlement's own words (the list, the customer, the amounts, the
// tenders, the discount and selection keys); F2 only looks it up again,
// and once the server answers it finishes the stored settlement once.
TEST_F(BaixaEmDuvidaNaTela, FormularioCongeladoAteAConsulta) {
    ASSERT_NO_FATAL_FAILURE(baixaEmDuvida());
    TFrmReceberParcial& f = *e.form;
    EXPECT_TRUE(f.emDuvida());
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida())));

    // Keys and clicks on what the settlement is made of, and the menu keys.
    QApplication::setActiveWindow(&f);
    const int antes = static_cast<int>(roteiro.mostradas().size());
    QTest::keyClicks(f.EdtDinheiro, QStringLiteral("9"));
    QTest::keyClicks(f.edtCartao, QStringLiteral("1"));
    QTest::keyClicks(f.EdtBaixa, QStringLiteral("1"));
    QTest::keyClicks(f.EdtCdCliente, QStringLiteral("6"));
    QTest::keyClick(f.CheckListBox1, Qt::Key_Space);
    QTest::mouseClick(f.CheckListBox1->viewport(), Qt::LeftButton, {},
                      f.CheckListBox1->visualItemRect(f.CheckListBox1->item(1)).center());
    f.BtnMarcarTodasClick();
    f.Button1Click();
    f.habilitarDesconto(false);
    f.selecionarParcelasDeUmLancamento();
    f.BtnJurosClick();
    const QStringList recusas = textos().mid(antes);
    EXPECT_EQ(recusas, QStringList(11, emDuvida));
    EXPECT_EQ(f.EdtDinheiro->text(), QStringLiteral("40,00"));
    EXPECT_EQ(f.edtCartao->text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.EdtBaixa->text(), QStringLiteral("60,00"));
    EXPECT_EQ(f.EdtCdCliente->text(), QStringLiteral("5"));
    EXPECT_EQ(f.CheckListBox1->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(f.modoDesconto());

    // F2 while the server is still out of reach: the look-up only.
    roteiro.roteiro().mostradas.clear();
    f.BtnConfirmarClick();
    EXPECT_EQ(textos(), QStringList{emDuvida});
    EXPECT_TRUE(e.feitos.isEmpty());

    // The server back: F2 finds it stored and finishes it once.
    proxy_->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    f.BtnConfirmarClick();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Baixa Ok!")});
    EXPECT_FALSE(f.emDuvida());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(e.feitos, QStringList{QStringLiteral("cheques 20,00")});
    EXPECT_EQ(numero(banco_->conexao(), QStringLiteral("select count(*) from Recibo")), 1);
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida())));
}

namespace {

// What the settlement form shows that the settlement is made of, and the
// windows on screen: all of it must stay as it was while in doubt.
QStringList fotografia(const TFrmReceberParcial& f) {
    QStringList r;
    for (const QLineEdit* e : {f.EdtCdCliente, f.EdtBaixa, f.EdtAcrescimo, f.EdtSomaCheque, f.EdtDinheiro,
                               f.EdtChequeV, f.edtCartao, f.EdtCredito, f.EdtObs})
        r << e->objectName() + QLatin1Char('=') + e->text();
    r << QStringLiteral("cliente=") + f.CbxCliente->currentText();
    r << QStringLiteral("data=") + f.DtBaixas->date().toString(Qt::ISODate);
    r << QStringLiteral("imprime=%1/%2").arg(f.CbImprime->isChecked()).arg(f.CheckBox1->isChecked());
    r << QStringLiteral("banco=") + f.CbnmBanco->currentText();
    for (int i = 0; i < f.CheckListBox1->count(); ++i)
        r << QStringLiteral("linha %1=%2").arg(i).arg(f.CheckListBox1->item(i)->checkState());
    r << QStringLiteral("desconto=%1").arg(f.modoDesconto());
    int janelas = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) ++janelas;
    r << QStringLiteral("janelas=%1").arg(janelas);
    return r;
}

} // namespace

// Every kind of input on every part of the settlement form in doubt (keys,
// shortcuts, clicks, double-clicks, the wheel, a drop, a context menu) is
// refused by the form's gate with the settlement's words, and nothing of
// the form changes and no window opens; F2 still looks it up, and settles
// it once the server answers. (Before, the wheel moved the date from 14/12
// to 13/12, a drop typed into a tender and the context menu opened.)
TEST_F(BaixaEmDuvidaNaTela, CadaEntradaRecusadaAteAConsulta) {
    ASSERT_NO_FATAL_FAILURE(baixaEmDuvida());
    TFrmReceberParcial& f = *e.form;
    ASSERT_TRUE(f.emDuvida());
    ASSERT_EQ(f.DtBaixas->date(), DATA_BAIXA);
    QApplication::setActiveWindow(&f);

    const struct {
        const char* nome;
        QWidget* campo;
        TeclasDoCampo teclas;
    } campos[] = {
        {"código do cliente", f.EdtCdCliente, {Qt::Key_6, QKeyCombination(Qt::Key_F3)}},
        {"cliente", f.CbxCliente, {Qt::Key_Down, QKeyCombination(Qt::Key_F8)}},
        {"valor da baixa", f.EdtBaixa, {Qt::Key_1, QKeyCombination(Qt::Key_F10)}},
        {"acréscimo", f.EdtAcrescimo, {Qt::Key_1, QKeyCombination(Qt::Key_F11)}},
        {"dinheiro", f.EdtDinheiro, {Qt::Key_9, QKeyCombination(Qt::Key_F3)}},
        {"cartão", f.edtCartao, {Qt::Key_1, QKeyCombination(Qt::Key_F8)}},
        {"data da baixa", f.DtBaixas, {Qt::Key_Up, QKeyCombination(Qt::Key_F3)}},
        {"observação", f.EdtObs, {Qt::Key_A, QKeyCombination(Qt::Key_F10)}},
        {"lista de parcelas", f.CheckListBox1, {Qt::Key_Space, QKeyCombination(Qt::Key_F10)}},
        {"imprime recibo", f.CbImprime, {Qt::Key_Space, QKeyCombination(Qt::Key_F3)}},
        {"banco", f.CbnmBanco, {Qt::Key_Down, QKeyCombination(Qt::Key_F11)}},
        {"marcar todas", f.BtnMarcarTodas, {Qt::Key_Space, QKeyCombination(Qt::Key_F8)}},
        {"juros", f.BtnJuros, {Qt::Key_Space, QKeyCombination(Qt::Key_F3)}},
    };
    const QStringList antes = fotografia(f);
    for (const auto& c : campos) {
        for (const Entrada entrada : TODAS_AS_ENTRADAS) {
            SCOPED_TRACE(std::string(c.nome) + ": " + nomeDaEntrada(entrada));
            roteiro.roteiro().mostradas.clear();
            // The second line of the list, where the list takes a point.
            const QPoint ponto = c.campo == f.CheckListBox1
                                     ? f.CheckListBox1->visualItemRect(f.CheckListBox1->item(1)).center()
                                     : QPoint(-1, -1);
            EXPECT_EQ(entrar(entrada, c.campo, c.teclas, ponto), 0) << "abriu uma janela";
            const QStringList t = textos();
            if (entradaDita(entrada)) {
                EXPECT_FALSE(t.isEmpty()) << "aceita sem uma palavra";
            }
            for (const QString& m : t) EXPECT_EQ(m, emDuvida);
            EXPECT_EQ(fotografia(f), antes);
            EXPECT_TRUE(f.emDuvida());
        }
    }
    EXPECT_TRUE(e.feitos.isEmpty());

    // F2 (the key) while the server is still out of reach: the look-up only.
    roteiro.roteiro().mostradas.clear();
    QTest::keyClick(f.EdtDinheiro, Qt::Key_F2);
    EXPECT_EQ(textos(), QStringList{emDuvida});
    EXPECT_EQ(fotografia(f), antes);

    // The server back: F2 finds it stored and finishes it once.
    proxy_->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    QTest::keyClick(f.EdtDinheiro, Qt::Key_F2);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Baixa Ok!")});
    EXPECT_FALSE(f.emDuvida());
    EXPECT_EQ(e.feitos, QStringList{QStringLiteral("cheques 20,00")});
    EXPECT_EQ(numero(banco_->conexao(), QStringLiteral("select count(*) from Recibo")), 1);
}

// The card part of a settlement behind a connection pooler, its first
// store's COMMIT never reaching the server: the look-up claims its key and
// the card form tries again under a new one. The program then stops (the
// operator has not pressed F2 yet; F2 stored it under the new key; the
// look-up could not reach the server) and the settlement form starts again:
// the card receivable is stored once, under a key the settlement's file
// knows, never told «já estava gravado» with nothing stored, and not run
// again when it was stored.
TEST(CartaoDaBaixaNoIntermediario, ChaveRenovadaDaParteEmCartaoSobreviveAParada) {
    struct ParadaSimulada {};
    enum class Parada { AntesDoF2, DepoisDoF2, EmDuvida };
    const struct {
        const char* nome;
        Parada parada;
    } casos[] = {
        {"parada antes do F2", Parada::AntesDoF2},
        {"parada depois do F2 gravado", Parada::DepoisDoF2},
        {"parada com o cartão sem confirmação", Parada::EmDuvida},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancoDeTeste banco(db::Motor::PostgreSQL);
        if (!banco.indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
            GTEST_SKIP() << banco.indisponivel().toStdString();
        }
        db::Conexao& admin = banco.conexao();
        std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco.stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        proxy->comoIntermediario(true);
        BaixaEmDinheiro baixa;
        baixa.preparar(admin);
        RecebivelDoCartao().preparar(admin);
        const auto recebiveis = [&] {
            return numero(admin, QStringLiteral("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"));
        };
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida());
        std::unique_ptr<db::Conexao> caixa;
        const auto abrirCaixa = [&] {
            caixa = caixaPeloProxy(banco.stringConexao(), *proxy);
            caixa->definirTempoLimite(1);
            caixa->abrir();
        };
        abrirCaixa();

        ui::RoteiroAtivo roteiro;
        QStringList ditas;   // with the receivables stored when shown
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            ditas << QStringLiteral("[%1] ").arg(recebiveis()) + m.texto;
            return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
        };

        // The card form as the till opens it for the settlement's card part,
        // driven as the operator does; `primeira`: the run the program stops in.
        bool primeira = true;
        int aberturas = 0;
        struct Pos : BaixaEmDinheiro::Pos {
            std::function<SituacaoRecebivel(Currency, const QString&, const db::Operacao&,
                                            const std::function<bool(const db::Operacao&)>&)>
                cartao;
            SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int, const QDate&,
                                           const db::Operacao& op,
                                           const std::function<bool(const db::Operacao&)>& guardarChave) override {
                return cartao(valor, lancamento, op, guardarChave);
            }
        } pos;
        pos.cartao = [&](Currency valor, const QString& lancamento, const db::Operacao& op,
                         const std::function<bool(const db::Operacao&)>& guardarChave) {
            ++aberturas;
            TFrmRecebimentoCartao f(*caixa, valor, lancamento, DATA_BAIXA, QStringLiteral("17"), nullptr, pasta.path());
            f.usarOperacao(op, guardarChave);
            if (!primeira) {
                if (!f.lancado()) {
                    f.CbxPessoa->setCurrentIndex(0);
                    f.CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
                    f.BtnConfirmarClick();
                }
                return f.situacao();
            }
            primeira = false;
            f.CbxPessoa->setCurrentIndex(0);
            f.CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
            proxy->cortarNo("COMMIT", ProxyPostgres::Corte::AntesDeChegar);
            if (caso.parada == Parada::EmDuvida) proxy->recusarConexoes(true);
            f.BtnConfirmarClick();
            EXPECT_EQ(proxy->cortesFeitos(), 1);
            EXPECT_EQ(f.emDuvida(), caso.parada == Parada::EmDuvida);
            if (caso.parada == Parada::DepoisDoF2) {
                f.BtnConfirmarClick();
                EXPECT_TRUE(f.lancado());
                EXPECT_EQ(recebiveis(), 1);
            }
            throw ParadaSimulada{};
        };

        // Customer 5 settles 60,00 by card.
        TContextoBaixa c = baixa.contexto(*caixa, pasta.path());
        c.posBaixa = &pos;
        auto form = std::make_unique<TFrmReceberParcial>(c);
        form->show();
        form->CbImprime->setChecked(false);
        digitar(form->EdtCdCliente, QStringLiteral("5"));
        digitar(form->EdtBaixa, QStringLiteral("60"));
        digitar(form->edtCartao, QStringLiteral("60"));
        EXPECT_THROW(form->BtnConfirmarClick(), ParadaSimulada);
        ASSERT_FALSE(primeira) << "o cartão não foi aberto";
        EXPECT_EQ(recebiveis(), caso.parada == Parada::DepoisDoF2 ? 1 : 0);
        ASSERT_TRUE(QFile::exists(arquivo));

        // The program stops; it starts again with the server in reach.
        form.reset();
        caixa.reset();
        proxy->recusarConexoes(false);
        abrirCaixa();
        const auto antes = ditas.size();
        c.conexao = caixa.get();
        form = std::make_unique<TFrmReceberParcial>(c);
        const QString historia = ditas.join(QStringLiteral(" || "));
        EXPECT_EQ(recebiveis(), 1) << historia.toStdString();
        EXPECT_EQ(aberturas, caso.parada == Parada::DepoisDoF2 ? 1 : 2) << historia.toStdString();
        for (const QString& d : ditas.mid(antes))
            EXPECT_FALSE(d.contains(QStringLiteral("já estava gravado"))) << historia.toStdString();
        EXPECT_EQ(numero(admin, QStringLiteral("select count(*) from Recibo where cdPessoa = 5")), 1);
        EXPECT_FALSE(QFile::exists(arquivo));
        form.reset();
    }
}


// A settlement of 60,00 by card stopped before its card part, resumed at the
// next start: the card form's store loses its COMMIT (the answer lost after
// it reached the server, or the COMMIT dropped before it) and the server is
// then out of reach, so the form cannot look it up and the operator leaves it
// in doubt. The resume message tells the card part as in doubt (to be looked
// up when the card form opens again), never as pending: a pending card part
// is stored again by hand, and it may be stored already.
TEST(CartaoDaBaixaEmDuvida, RetomadaNaoDizPendenteOCartaoQuePodeEstarGravado) {
    struct ParadaSimulada {};
    const struct {
        const char* nome;
        ProxyPostgres::Corte corte;
        qint64 recebiveis;
    } casos[] = {
        {"resposta do COMMIT perdida", ProxyPostgres::Corte::DepoisDeChegar, 1},
        {"COMMIT que não chegou", ProxyPostgres::Corte::AntesDeChegar, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancoDeTeste banco(db::Motor::PostgreSQL);
        if (!banco.indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
            GTEST_SKIP() << banco.indisponivel().toStdString();
        }
        db::Conexao& admin = banco.conexao();
        std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco.stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        BaixaEmDinheiro baixa;
        baixa.preparar(admin);
        RecebivelDoCartao().preparar(admin);
        const auto recebiveis = [&] {
            return numero(admin, QStringLiteral("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"));
        };
        QTemporaryDir pasta;
        std::unique_ptr<db::Conexao> caixa;
        const auto abrirCaixa = [&] {
            caixa = caixaPeloProxy(banco.stringConexao(), *proxy);
            caixa->definirTempoLimite(1);
            caixa->abrir();
        };
        abrirCaixa();

        ui::RoteiroAtivo roteiro;
        QStringList ditas;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            ditas << m.texto;
            return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
        };
        bool primeira = true;
        struct Pos : BaixaEmDinheiro::Pos {
            std::function<SituacaoRecebivel(Currency, const QString&, const db::Operacao&,
                                            const std::function<bool(const db::Operacao&)>&)>
                cartao;
            SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int, const QDate&,
                                           const db::Operacao& op,
                                           const std::function<bool(const db::Operacao&)>& guardarChave) override {
                return cartao(valor, lancamento, op, guardarChave);
            }
        } pos;
        pos.cartao = [&](Currency valor, const QString& lancamento, const db::Operacao& op,
                         const std::function<bool(const db::Operacao&)>& guardarChave) {
            if (primeira) {
                primeira = false;
                throw ParadaSimulada{};
            }
            TFrmRecebimentoCartao f(*caixa, valor, lancamento, DATA_BAIXA, QStringLiteral("17"), nullptr, pasta.path());
            f.usarOperacao(op, guardarChave);
            f.CbxPessoa->setCurrentIndex(0);
            f.CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
            proxy->cortarNo("COMMIT", caso.corte);
            proxy->recusarConexoes(true);
            f.BtnConfirmarClick();
            EXPECT_EQ(proxy->cortesFeitos(), 1);
            EXPECT_TRUE(f.emDuvida());
            f.reject();   // the operator leaves it so (answers «Sim»)
            return f.situacao();
        };

        TContextoBaixa c = baixa.contexto(*caixa, pasta.path());
        c.posBaixa = &pos;
        auto form = std::make_unique<TFrmReceberParcial>(c);
        form->show();
        form->CbImprime->setChecked(false);
        digitar(form->EdtCdCliente, QStringLiteral("5"));
        digitar(form->EdtBaixa, QStringLiteral("60"));
        digitar(form->edtCartao, QStringLiteral("60"));
        EXPECT_THROW(form->BtnConfirmarClick(), ParadaSimulada);

        // The program stops; it starts again with the server in reach.
        form.reset();
        caixa.reset();
        abrirCaixa();
        ditas.clear();
        c.conexao = caixa.get();
        form = std::make_unique<TFrmReceberParcial>(c);
        proxy->recusarConexoes(false);
        const QString historia = ditas.join(QStringLiteral(" || "));
        EXPECT_EQ(recebiveis(), caso.recebiveis) << historia.toStdString();
        QString ultimaDoCartao;
        for (const QString& d : ditas)
            if (d.contains(QStringLiteral("cartão"))) ultimaDoCartao = d;
        EXPECT_FALSE(ultimaDoCartao.contains(QStringLiteral("pendente"))) << historia.toStdString();
        EXPECT_TRUE(ultimaDoCartao.contains(QStringLiteral("não se sabe se o lançamento do cartão de R$ 60,00 foi "
                                                           "gravado")))
            << historia.toStdString();
        form.reset();
    }
}

// Two settlements of the same instalment (launch 100), each with R$ 30,00 by
// card: the first one's receivable is left in doubt (its COMMIT lost, the
// server then out of reach); the card form of the second, opened with the
// server back, settles the first by its key and then stores its own under
// the second's key: two receivables, and the second told as its own store.
// (Same launch and amount are not the same receivable.)
// Whether the first was stored is what the second's look-up found: a COMMIT
// cut after it reached the server runs there on the server's own time (on a
// loaded machine after the first form has given up), and the look-up ends
// the first's session before it reads the key. So the first's fate is read
// after the look-up, and its message has to agree with it.
TEST(CartaoDaBaixaEmDuvida, OutraBaixaDaMesmaParcelaNaoTomaORecebivelEmDuvida) {
    const struct {
        const char* nome;
        ProxyPostgres::Corte corte;
    } casos[] = {
        {"resposta do COMMIT perdida", ProxyPostgres::Corte::DepoisDeChegar},
        {"COMMIT que não chegou", ProxyPostgres::Corte::AntesDeChegar},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancoDeTeste banco(db::Motor::PostgreSQL);
        if (!banco.indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
            GTEST_SKIP() << banco.indisponivel().toStdString();
        }
        db::Conexao& admin = banco.conexao();
        std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco.stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        RecebivelDoCartao().preparar(admin);
        const auto recebiveis = [&] {
            return numero(admin, QStringLiteral("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"));
        };
        QTemporaryDir pasta;
        std::unique_ptr<db::Conexao> caixa = caixaPeloProxy(banco.stringConexao(), *proxy);
        caixa->definirTempoLimite(1);
        caixa->abrir();
        ui::RoteiroAtivo roteiro;
        QStringList ditas;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            ditas << m.texto;
            return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
        };
        QStringList chaves[2];   // what each settlement's file keeps
        const auto baixa = [&](int i) {
            const db::Operacao op = db::novaOperacao(QStringLiteral("RECEBIVEL"), 3, QStringLiteral("100"));
            chaves[i] = {op.chave};
            // As the settlement opens it (GeraReceberCartao): its key known before the look-up.
            return std::make_unique<TFrmRecebimentoCartao>(*caixa, v("30"), QStringLiteral("100"), DATA_BAIXA,
                                                           QStringLiteral("17"), nullptr, pasta.path(), op,
                                                           [&chaves, i](const db::Operacao& nova) {
                                                               chaves[i] << nova.chave;
                                                               return true;
                                                           });
        };

        // The first: F2 loses its COMMIT, the server goes out of reach, the
        // operator leaves it so.
        {
            auto f = baixa(0);
            f->CbxPessoa->setCurrentIndex(0);
            f->CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
            proxy->cortarNo("COMMIT", caso.corte);
            proxy->recusarConexoes(true);
            f->BtnConfirmarClick();
            ASSERT_TRUE(f->emDuvida());
            f->reject();
            EXPECT_FALSE(f->lancado());
        }

        // The second, with the server back: its look-up settles the first
        // for good.
        proxy->recusarConexoes(false);
        ditas.clear();
        auto f = baixa(1);
        const QString aoAbrir = ditas.join(QStringLiteral(" || "));
        const qint64 daPrimeira = recebiveis();
        const auto gravadas = [&](const QString& chave) {
            db::Query q(admin);
            q.setSQL(QStringLiteral("select count(*) from OperacaoCaixa where cdOperacao = :k and dsTipo <> 'ANULADA'"));
            q.param(QStringLiteral("k"), chave);
            q.open();
            return q.campo(0).asInteger();
        };
        EXPECT_EQ(gravadas(chaves[0].last()), daPrimeira) << aoAbrir.toStdString();
        EXPECT_EQ(aoAbrir.contains(QStringLiteral("que estava sem confirmação, foi gravado.")), daPrimeira == 1)
            << aoAbrir.toStdString();
        EXPECT_EQ(aoAbrir.contains(QStringLiteral(" não foi gravado.")), daPrimeira == 0) << aoAbrir.toStdString();
        EXPECT_FALSE(f->lancado()) << aoAbrir.toStdString();
        EXPECT_FALSE(aoAbrir.contains(QStringLiteral("Pressione F2"))) << aoAbrir.toStdString();
        if (!f->lancado()) {
            f->CbxPessoa->setCurrentIndex(0);
            f->CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
            f->BtnConfirmarClick();
        }
        EXPECT_TRUE(f->lancado());
        EXPECT_EQ(recebiveis(), daPrimeira + 1) << ditas.join(QStringLiteral(" || ")).toStdString();
        EXPECT_EQ(gravadas(chaves[1].last()), 1);
        for (const QString& c : chaves[1]) EXPECT_FALSE(chaves[0].contains(c)) << "a chave da primeira baixa";
    }
}

// The settlement's cheques behind a connection pooler, their first store's
// COMMIT never reaching the server: the look-up claims their key and the
// dialog is to store them under a new one at the next F2. The program stops
// before that F2; the settlement form starts again and the cheques are
// stored once, under the key the settlement's file names (never told «já
// estavam gravados» with nothing stored).
TEST(ChequesDaBaixaNoIntermediario, ChaveRenovadaDosChequesSobreviveAParada) {
    struct ParadaSimulada {};
    BancoDeTeste banco(db::Motor::PostgreSQL);
    if (!banco.indisponivel().isEmpty()) {
        if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
        GTEST_SKIP() << banco.indisponivel().toStdString();
    }
    db::Conexao& admin = banco.conexao();
    std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco.stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    proxy->comoIntermediario(true);
    BaixaEmDinheiro baixa;
    baixa.preparar(admin);
    admin.executar(QStringLiteral("insert into Banco (cdBanco, nmBanco) values (237, 'BRADESCO')"));
    const auto cheques = [&] { return numero(admin, QStringLiteral("select count(*) from Cheque")); };
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida());
    std::unique_ptr<db::Conexao> caixa;
    const auto abrirCaixa = [&] {
        caixa = caixaPeloProxy(banco.stringConexao(), *proxy);
        caixa->definirTempoLimite(1);
        caixa->abrir();
    };
    abrirCaixa();
    ui::RoteiroAtivo roteiro;
    QStringList ditas;   // with the cheques stored when shown
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        ditas << QStringLiteral("[%1] ").arg(cheques()) + m.texto;
        return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
    };

    // The real cheque dialog, as the operator drives it; the first time the
    // program stops after the look-up said they were not stored.
    bool primeira = true;
    int confirmacoes = 0;
    const auto contexto = [&] {
        TContextoBaixa c = baixa.contexto(*caixa, pasta.path());
        c.registrarCheques = [&](QWidget*, Currency valor, const TDadosLiquidacaoCheques& d) {
            TfrmCheque dlg(nullptr, valor, *caixa, d);
            dlg.show();
            digitar(dlg.Edit1, QStringLiteral("<23700445<0060000015>100123456782:"));
            dlg.dtDeposito->setDate(DATA_BAIXA);
            digitar(dlg.edtValor, QStringLiteral("20"));
            if (primeira) {
                primeira = false;
                proxy->cortarNo("COMMIT", ProxyPostgres::Corte::AntesDeChegar);
                dlg.BtnConfirmarClick();
                EXPECT_TRUE(ditas.last().contains(QStringLiteral("Pressione F2 para gravar novamente.")))
                    << ditas.last().toStdString();
                throw ParadaSimulada{};
            }
            for (int vez = 0; vez < 2 && !dlg.registrados(); ++vez, ++confirmacoes) dlg.BtnConfirmarClick();
            return dlg.registrados();
        };
        return c;
    };
    auto form = std::make_unique<TFrmReceberParcial>(contexto());
    form->show();
    form->CbImprime->setChecked(false);
    digitar(form->EdtCdCliente, QStringLiteral("5"));
    digitar(form->EdtBaixa, QStringLiteral("60"));
    digitar(form->EdtDinheiro, QStringLiteral("40"));
    digitar(form->EdtChequeV, QStringLiteral("20"));
    EXPECT_THROW(form->BtnConfirmarClick(), ParadaSimulada);
    ASSERT_FALSE(primeira);
    EXPECT_EQ(cheques(), 0);
    ASSERT_TRUE(QFile::exists(arquivo));

    // The program stops; it starts again.
    form.reset();
    abrirCaixa();
    const auto antes = ditas.size();
    form = std::make_unique<TFrmReceberParcial>(contexto());
    const QString historia = ditas.join(QStringLiteral(" || "));
    EXPECT_EQ(cheques(), 1) << historia.toStdString();
    EXPECT_EQ(confirmacoes, 1) << historia.toStdString();
    for (const QString& d : ditas.mid(antes))
        EXPECT_FALSE(d.contains(QStringLiteral("já estavam gravados"))) << historia.toStdString();
    EXPECT_FALSE(QFile::exists(arquivo));
}

// The settlement's cheques through the real cheque dialog, their COMMIT's
// answer lost with the server out of reach: the dialog says it cannot tell.
// The operator then closes its window (the window manager's close): while
// they are in doubt the dialog stays open and looks them up again, as F2
// does; once the server is back the close settles them, and what the
// settlement says next is true (stored: taken, never «não foram
// registrados»; not stored: said so, and closed then).
TEST(ChequesDaBaixaEmDuvida, DialogoFechadoEmDuvidaDitoPeloQueFicouGravado) {
    const QString naoRegistrados = QStringLiteral(
        "A baixa foi gravada (recibo 1), mas os cheques não foram registrados. Registre-os no cadastro de cheques.");
    const struct {
        const char* nome;
        ProxyPostgres::Corte corte;
        qint64 cheques;   // stored at the end
        bool registrados;
    } casos[] = {
        {"chegou", ProxyPostgres::Corte::DepoisDeChegar, 1, true},
        {"não chegou", ProxyPostgres::Corte::AntesDeChegar, 0, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancoDeTeste banco(db::Motor::PostgreSQL);
        if (!banco.indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
            GTEST_SKIP() << banco.indisponivel().toStdString();
        }
        db::Conexao& admin = banco.conexao();
        std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco.stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        std::unique_ptr<db::Conexao> caixa = caixaPeloProxy(banco.stringConexao(), *proxy);
        caixa->definirTempoLimite(1);
        caixa->abrir();
        BaixaEmDinheiro baixa;
        baixa.preparar(admin);
        admin.executar(QStringLiteral("insert into Banco (cdBanco, nmBanco) values (237, 'BRADESCO')"));
        const auto cheques = [&] { return numero(admin, QStringLiteral("select count(*) from Cheque")); };

        ui::RoteiroAtivo roteiro;
        QStringList ditas;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            ditas << m.texto;
            return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
        };

        // The cheque dialog, as the operator drives it once it is up.
        int aberturas = 0;
        bool registrados = false;
        QTimer operador;
        operador.setInterval(10);
        QObject::connect(&operador, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TfrmCheque*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || aberturas > 0) return;
            ++aberturas;
            digitar(d->Edit1, QStringLiteral("<23700445<0060000015>100123456782:"));
            d->dtDeposito->setDate(DATA_BAIXA);
            digitar(d->edtValor, QStringLiteral("20"));
            proxy->cortarNo("COMMIT", caso.corte);
            proxy->recusarConexoes(true);
            ditas.clear();
            d->BtnConfirmarClick();
            ASSERT_EQ(ditas.size(), 1);
            EXPECT_TRUE(ditas[0].contains(QStringLiteral("Não foi possível confirmar se os cheques de R$ 20,00 da "
                                                          "baixa do cliente 5 foram gravados")))
                << ditas[0].toStdString();
            EXPECT_TRUE(d->isVisible());
            // The server ends the COMMIT it got on its own time.
            EXPECT_TRUE(proxy->esperarRespostasPendentes());
            // Closed with the server still out of reach: still in doubt, open.
            d->close();
            EXPECT_TRUE(d->isVisible()) << ditas.join(QStringLiteral(" || ")).toStdString();
            // Closed with the server back: settled.
            proxy->recusarConexoes(false);
            d->close();
            if (d->isVisible()) d->close();   // not stored: told, and the next close closes it
            EXPECT_FALSE(d->isVisible());
            registrados = d->registrados();
        });
        operador.start();

        // Customer 5 settles 60,00: 40,00 in cash, 20,00 in a cheque.
        QTemporaryDir pasta;
        TContextoBaixa c = baixa.contexto(*caixa, pasta.path());
        c.registrarCheques = {};
        auto form = std::make_unique<TFrmReceberParcial>(c);
        form->show();
        form->CbImprime->setChecked(false);
        digitar(form->EdtCdCliente, QStringLiteral("5"));
        digitar(form->EdtBaixa, QStringLiteral("60"));
        digitar(form->EdtDinheiro, QStringLiteral("40"));
        digitar(form->EdtChequeV, QStringLiteral("20"));
        form->BtnConfirmarClick();
        operador.stop();
        proxy->recusarConexoes(false);
        const QString historia = ditas.join(QStringLiteral(" || "));
        EXPECT_EQ(aberturas, 1);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(cheques(), caso.cheques) << historia.toStdString();
        EXPECT_EQ(registrados, caso.registrados) << historia.toStdString();
        EXPECT_EQ(ditas.contains(naoRegistrados), !caso.registrados) << historia.toStdString();
        EXPECT_EQ(numero(admin, QStringLiteral("select count(*) from Recibo where cdPessoa = 5")), 1);
    }
}

} // namespace arquivo_EscritasEmDuvidaTest
