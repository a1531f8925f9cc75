#include <gtest/gtest.h>

#include "core/FuncoesConsulta.h"
#include "core/Permissoes.h"
#include "customers/CdCliente.h"
#include "customers/CdTelefone.h"
#include "customers/VerMapa.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/GrupoOpcoes.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/CenarioClientes.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/fixtures/ServidorHttpTeste.h"

#include <QAbstractButton>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmCdClienteTest {

namespace {

// The customer register on the test database, with every permission of
// option 11 and a business date.
class FormularioDeClientes : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarClientes([this](const QString& sql) { conexao().executar(sql); });
        permissoes.adicionar({QStringLiteral("11"), QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X"),
                              QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("X")});
        roteiro = std::make_unique<ui::RoteiroAtivo>();
        roteiro->roteiro().responder = [this](const ui::Mensagem& m) {
            if (m.botoes == ui::Botoes::SimNao) return respostaSimNao;
            return ui::Resposta::Ok;
        };
    }
    void TearDown() override {
        form.reset();
        roteiro.reset();
        TesteEmBanco::TearDown();
    }
    TContextoCadastroCliente contexto() {
        TContextoCadastroCliente c;
        c.conexao = &conexao();
        c.permissoes = &permissoes;
        c.codigoOperador = QStringLiteral("51");
        c.dataNegocio = QDate(2024, 5, 2);
        c.limiteCredito = Currency::deBruto(300 * Currency::ESCALA);
        c.pastaDoCaixa = pastaDoCaixa.path();
        return c;
    }
    TFrmCdCliente& abrir(TContextoCadastroCliente c) {
        form = std::make_unique<TFrmCdCliente>(std::move(c));
        form->show();
        QApplication::setActiveWindow(form.get());
        return *form;
    }
    TFrmCdCliente& abrir() { return abrir(contexto()); }

    // Chooses the list row of the customer and goes to the data tab.
    void mostrarCliente(const QString& codigo) {
        TFrmCdCliente& f = *form;
        for (int i = 0; i < static_cast<int>(f.linhas().size()); ++i)
            if (f.linhas()[static_cast<std::size_t>(i)].valor(QStringLiteral("Codigo")) == codigo) f.irParaLinha(i);
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    }
    static void digitar(QWidget* w, const QString& texto) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        QTest::keyClicks(w, texto);
    }
    static void clicar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QStringList textos() const {
        QStringList t;
        for (const ui::Mensagem& m : roteiro->mostradas()) t << m.texto;
        return t;
    }
    // What the operator read, questions left out.
    QStringList avisos() const {
        QStringList a;
        for (const ui::Mensagem& m : roteiro->mostradas())
            if (m.botoes != ui::Botoes::SimNao) a << m.texto;
        return a;
    }
    // The telephone form of customer 103 (CARLOS) on `c`, shown; with
    // `telefone900` the customer has one telephone, 21 1111-1111, and the
    // form is on its data tab.
    std::unique_ptr<TFrmCdTelefone> telefonesDoCarlos(db::Conexao& c, bool telefone900) {
        conexao().executar(QStringLiteral("delete from Telefone where cdPessoa = 103"));
        if (telefone900)
            conexao().executar(QStringLiteral("insert into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, "
                                              "dsTelefone) values (900, 103, '21 1111-1111', '', 'FIXO')"));
        FormQueChamamouC(QStringLiteral("103"));
        FormQueChamamouN(QStringLiteral("CARLOS"));
        auto t = std::make_unique<TFrmCdTelefone>(c);
        if (!t->lerAntesDeAbrir()) return t;
        t->show();
        QApplication::setActiveWindow(t.get());
        if (telefone900) t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
        return t;
    }
    // The register on a till whose answers `caixa`'s proxy cuts.
    TFrmCdCliente& abrirPeloProxy(CaixaComCorte& caixa, TContextoCadastroCliente ctx) {
        ctx.conexao = caixa.conexao.get();
        return abrir(std::move(ctx));
    }
    // The cases of a keyed write whose COMMIT answer is lost, each with what
    // the operator reads: after the first try, then after the second (the
    // one the message asks for) when the first did not store it.
    struct CasoDeCommitPerdido {
        CorteDoCommit corte;
        QStringList mensagens;
    };

    QString valor(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? QStringLiteral("<nenhuma>") : q.campo(0).asString().trimmed();
    }

    // The till's folder of this test (writes left in doubt wait there).
    QTemporaryDir pastaDoCaixa;
    TTabelaPermissoes permissoes;
    std::unique_ptr<ui::RoteiroAtivo> roteiro;
    ui::Resposta respostaSimNao = ui::Resposta::Sim;
    std::unique_ptr<TFrmCdCliente> form;
};

} // namespace

TEST_P(FormularioDeClientes, AbreComTodosPorNome) {
    TFrmCdCliente& f = abrir();
    EXPECT_EQ(f.EdtConsulta->text(), QStringLiteral("%"));
    EXPECT_EQ(f.CmbConsulta->currentText(), QStringLiteral("Nome"));
    ASSERT_EQ(f.ADOQryConsulta->rowCount(), 5);
    EXPECT_EQ(f.ADOQryConsulta->item(0, 1)->text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(f.LblListados->text(), QStringLiteral("Listados --> 5"));
    EXPECT_EQ(f.ADOQryConsulta->item(4, 3)->text(), QStringLiteral("2500,50"));
    // The inactive customer is red.
    EXPECT_EQ(f.corDoTextoDaLinha(1), QColor(Qt::red));
    EXPECT_FALSE(f.corDoTextoDaLinha(0).isValid());
    // Typing narrows the list at each key; a quote lists, never fails.
    digitar(f.EdtConsulta, QStringLiteral("joao d'"));
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 1);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QStringLiteral(" | ")).toStdString();
    // The arrow keys in the filter edit move the row and keep the typing there.
    digitar(f.EdtConsulta, QStringLiteral("%"));
    QTest::keyClick(f.EdtConsulta, Qt::Key_Down);
    QTest::keyClick(f.EdtConsulta, Qt::Key_Down);
    EXPECT_EQ(f.linhaAtual(), 2);
    EXPECT_TRUE(f.EdtConsulta->hasFocus());
    QTest::keyClick(f.EdtConsulta, Qt::Key_Up);
    EXPECT_EQ(f.linhaAtual(), 1);
}

// The server fails the list of another text typed (a table refused while
// the register is open): the operator is told, and the grid keeps none of
// the 5 customers of «%» under the text «A» (they were read as the answer
// to it, «Listados --> 5», and the data tab showed the row's customer).
// With the server answering again, the next key lists.
TEST_P(FormularioDeClientes, ErroDoServidorNaoDeixaALinhaDaListaDeAntes) {
    TFrmCdCliente& f = abrir();
    ASSERT_EQ(f.ADOQryConsulta->rowCount(), 5);
    conexao().executar(QStringLiteral("alter table Cliente rename to Cliente_fora"));
    digitar(f.EdtConsulta, QStringLiteral("A"));
    ASSERT_EQ(f.EdtConsulta->text(), QStringLiteral("A"));
    EXPECT_EQ(roteiro->mostradas().size(), 1u) << textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 0);
    EXPECT_TRUE(f.linhas().empty());
    EXPECT_EQ(f.linhaDaLista(), nullptr);
    EXPECT_EQ(f.LblListados->text(), QStringLiteral("Listados --> 0"));
    conexao().executar(QStringLiteral("alter table Cliente_fora rename to Cliente"));
    digitar(f.EdtConsulta, QStringLiteral("%"));
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 5);
    EXPECT_EQ(f.LblListados->text(), QStringLiteral("Listados --> 5"));
}

// A new customer's sellers are the active ones, the mark read as another
// program may write it: 's' active, 'n' not.
TEST_P(FormularioDeClientes, VendedoresComMarcasDeOutroPrograma) {
    for (const auto& [marca, listado] : {std::pair{"s", true}, std::pair{"n", false}}) {
        SCOPED_TRACE(marca);
        conexao().executar(QStringLiteral("update Pessoa set dsAtivo = '%1' where cdPessoa = 50").arg(QLatin1String(marca)));
        TFrmCdCliente& f = abrir();
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
        clicar(f.BtnMdNovo);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
        EXPECT_EQ(f.CbxVendedor->findText(QStringLiteral("MARIA VENDEDORA")) >= 0, listado);
        form.reset();
    }
}

TEST_P(FormularioDeClientes, NovoIndividuoComCpfValido) {
    TFrmCdCliente& f = abrir();
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    clicar(f.BtnMdNovo);
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
    EXPECT_EQ(f.EdtCodigo->text(), QStringLiteral("1235"));
    EXPECT_EQ(f.EdtLimite->text(), QStringLiteral("300,00"));
    digitar(f.EdtNome, QStringLiteral("PAULO NOVO"));
    digitar(f.MskCpf, QStringLiteral("52998224725"));
    digitar(f.EdtEndereco, QStringLiteral("RUA NOVA"));
    f.CbxEstado->setCurrentIndex(f.CbxEstado->findText(QStringLiteral("SP")));
    f.CbxCidade->setCurrentIndex(f.CbxCidade->findText(QStringLiteral("CAMPINAS")));
    EXPECT_EQ(f.EdtCdMunicipio->text(), QStringLiteral("3509502"));
    f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("MARIA VENDEDORA")));
    f.CbxTelefone->setEditText(QStringLiteral("19 4444-0000"));
    clicar(f.BtnMdSalvar);
    ASSERT_TRUE(textos().contains(QStringLiteral("Inclusão Ok!"))) << textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
    EXPECT_EQ(valor(QStringLiteral("Select nmPessoa From Pessoa Where cdPessoa = 1235")), QStringLiteral("PAULO NOVO"));
    EXPECT_EQ(valor(QStringLiteral("Select dsCPF From P_Fisica Where cdPessoa = 1235")), QStringLiteral("52998224725"));
    EXPECT_EQ(valor(QStringLiteral("Select cdMunicipio From Endereco Where cdPessoa = 1235")), QStringLiteral("3509502"));
    EXPECT_EQ(valor(QStringLiteral("Select cdPessoa_1 From Cliente Where cdPessoa = 1235")), QStringLiteral("50"));
    EXPECT_EQ(valor(QStringLiteral("Select nmTelefone From Telefone Where cdPessoa = 1235")),
              QStringLiteral("19 4444-0000"));
    EXPECT_EQ(valor(QStringLiteral("Select dsEvento From LogEventos Where dsLancamento = '1235'")),
              QStringLiteral("Cadastro de cliente"));
    // The list keeps the new customer as its row.
    EXPECT_EQ(f.linhaDaLista()->valor(QStringLiteral("Codigo")), QStringLiteral("1235"));
}

// The computer's clock apart from the server's: a new customer is a
// customer from the till's business date (the server's), and a contract
// typed for him starts on it; so is the date offered for a customer stored
// without one. Here the business date is 02/05/2024, the computer's today.
TEST_P(FormularioDeClientes, DatasDoClienteNovoSaoDoDiaDoNegocio) {
    TContextoCadastroCliente ctx = contexto();
    ctx.contratos = true;
    TFrmCdCliente& f = abrir(std::move(ctx));
    conexao().executar(QStringLiteral("update Pessoa set dtCadastro = NULL where cdPessoa = 102"));
    f.consultarClientes();
    mostrarCliente(QStringLiteral("102"));
    EXPECT_EQ(f.DtCadastro->date(), QDate(2024, 5, 2));

    clicar(f.BtnMdNovo);
    ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
    EXPECT_EQ(f.DtCadastro->date(), QDate(2024, 5, 2));
    EXPECT_EQ(f.EdtDataChegada->text(), QStringLiteral("02/05/2024"));
    EXPECT_EQ(f.EdtDataSaida->text(), QStringLiteral("02/05/2025"));
    digitar(f.EdtNome, QStringLiteral("PAULO NOVO"));
    digitar(f.MskCpf, QStringLiteral("52998224725"));
    digitar(f.EdtEndereco, QStringLiteral("RUA NOVA"));
    f.CbxEstado->setCurrentIndex(f.CbxEstado->findText(QStringLiteral("SP")));
    f.CbxCidade->setCurrentIndex(f.CbxCidade->findText(QStringLiteral("CAMPINAS")));
    f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("MARIA VENDEDORA")));
    clicar(f.BtnMdSalvar);
    ASSERT_TRUE(textos().contains(QStringLiteral("Inclusão Ok!"))) << textos().join(QStringLiteral(" | ")).toStdString();
    db::Query q(conexao());
    q.setSQL(QStringLiteral("Select dtCadastro From Pessoa Where cdPessoa = 1235"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(0).asDate(), QDate(2024, 5, 2));
}

// The first telephone of a new customer typed longer than its column (20):
// the field takes what the telephone form takes (15), and the customer is
// stored (on PostgreSQL the whole inclusion failed with a bare «Não foi
// possivel salvar os dados!»; SQLite kept the 29 characters).
TEST_P(FormularioDeClientes, TelefoneDigitadoAlemDaColunaNaoImpedeAInclusao) {
    TFrmCdCliente& f = abrir();
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    clicar(f.BtnMdNovo);
    digitar(f.EdtNome, QStringLiteral("PAULO NOVO"));
    digitar(f.EdtEndereco, QStringLiteral("RUA NOVA"));
    f.CbxEstado->setCurrentIndex(f.CbxEstado->findText(QStringLiteral("SP")));
    f.CbxCidade->setCurrentIndex(f.CbxCidade->findText(QStringLiteral("CAMPINAS")));
    f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("MARIA VENDEDORA")));
    f.CbxTelefone->setFocus();
    f.CbxTelefone->lineEdit()->selectAll();
    QTest::keyClicks(f.CbxTelefone->lineEdit(), QStringLiteral("(019) 4444-0000 ramal 2 recado"));
    clicar(f.BtnMdSalvar);
    ASSERT_TRUE(textos().contains(QStringLiteral("Inclusão Ok!"))) << textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(valor(QStringLiteral("Select nmTelefone From Telefone Where cdPessoa = 1235")),
              QStringLiteral("(019) 4444-0000"));
}

// A new customer whose COMMIT answer is lost (PostgreSQL through the suite's
// proxy: SQLite loses none), then saved again as the message says: the
// customer is stored once and every message is true. Reached the server:
// «Inclusão Ok!» with the code. Did not: the failure, and the next save
// stores it. Reached it with the server out of reach for the look-up: not
// known, said so; the next save finds it stored and says so (the old form
// told a failure, and the next save stored the customer a second time).
TEST_P(FormularioDeClientes, InclusaoComCommitSemRespostaGravadaUmaVez) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    const CasoDeCommitPerdido casos[] = {
        {COMMIT_CHEGOU, {QStringLiteral("Inclusão Ok!")}},
        {COMMIT_NAO_CHEGOU, {QStringLiteral("Não foi possivel salvar os dados!"), QStringLiteral("Inclusão Ok!")}},
        {COMMIT_CHEGOU_FORA_DO_AR,
         {QStringLiteral("Não foi possível confirmar se a inclusão do cliente PAULO NOVO foi gravada. Verifique a "
                         "conexão e tente novamente."),
          QStringLiteral("A inclusão do cliente PAULO NOVO (código 1235), que estava sem confirmação, foi "
                         "gravada.")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        for (const char* sql : {"delete from Pessoa where cdPessoa >= 1235", "delete from Cliente where cdPessoa >= 1235",
                                "delete from P_Fisica where cdPessoa >= 1235",
                                "delete from Endereco where cdPessoa >= 1235",
                                "delete from Telefone where cdPessoa >= 1235", "delete from LogEventos",
                                "delete from OperacaoCaixa"})
            conexao().executar(QString::fromLatin1(sql));
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        roteiro->roteiro().mostradas.clear();
        TFrmCdCliente& f = abrirPeloProxy(caixa, contexto());
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
        clicar(f.BtnMdNovo);
        digitar(f.EdtNome, QStringLiteral("PAULO NOVO"));
        digitar(f.EdtEndereco, QStringLiteral("RUA NOVA"));
        f.CbxEstado->setCurrentIndex(f.CbxEstado->findText(QStringLiteral("SP")));
        f.CbxCidade->setCurrentIndex(f.CbxCidade->findText(QStringLiteral("CAMPINAS")));
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("MARIA VENDEDORA")));
        f.CbxTelefone->setEditText(QStringLiteral("19 4444-0000"));
        caixa.cortando(caso.corte, [&] { clicar(f.BtnMdSalvar); });
        if (f.Status() == TipoStatus{Tstatus::Novo}) clicar(f.BtnMdSalvar);   // saved again, as told
        EXPECT_EQ(textos(), caso.mensagens);
        EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
        EXPECT_EQ(f.EdtCodigo->text(), QStringLiteral("1235"));
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa Where nmPessoa = 'PAULO NOVO'")),
                  QStringLiteral("1"));
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Telefone Where cdPessoa >= 1235")), QStringLiteral("1"));
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From LogEventos Where dsEvento = 'Cadastro de cliente'")),
                  QStringLiteral("1"));
        form.reset();
    }
}

// An alteration whose COMMIT answer is lost, saved again as told: stored
// once, and no message false (the old form told a failure, and the second
// «Salvar» was refused as changed by another till: it was this one).
TEST_P(FormularioDeClientes, AlteracaoComCommitSemRespostaDitaComoFoi) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    const CasoDeCommitPerdido casos[] = {
        {COMMIT_CHEGOU, {QStringLiteral("Alteração ok!")}},
        {COMMIT_NAO_CHEGOU, {QStringLiteral("Não foi possivel alterar os dados!"), QStringLiteral("Alteração ok!")}},
        {COMMIT_CHEGOU_FORA_DO_AR,
         {QStringLiteral("Não foi possível confirmar se a alteração do cliente 101 foi gravada. Verifique a conexão "
                         "e tente novamente."),
          QStringLiteral("A alteração do cliente 101, que estava sem confirmação, foi gravada.")}},
    };
    int rodada = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        const QString rua = QStringLiteral("RUA NOVA %1").arg(++rodada);
        roteiro->roteiro().mostradas.clear();
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TFrmCdCliente& f = abrirPeloProxy(caixa, contexto());
        mostrarCliente(QStringLiteral("101"));
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        digitar(f.EdtEndereco, rua);
        caixa.cortando(caso.corte, [&] { clicar(f.BtnMdSalvar); });
        if (f.Status() == TipoStatus{Tstatus::Alterar}) clicar(f.BtnMdSalvar);   // saved again, as told
        EXPECT_EQ(textos(), caso.mensagens);
        EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
        EXPECT_EQ(valor(QStringLiteral("Select nmLogradouro From Endereco Where cdPessoa = 101")), rua);
        form.reset();
    }
}

// The same for a telephone added on the telephone form: stored once
// whatever answer is lost, every message true (the old form told a failure,
// dropped what was typed, and the telephone typed again was stored twice).
TEST_P(FormularioDeClientes, TelefoneComCommitSemRespostaGravadoUmaVez) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    const QString numero = QStringLiteral("21 5555-0000");
    const CasoDeCommitPerdido casos[] = {
        {COMMIT_CHEGOU, {QStringLiteral("Inclusão Ok!")}},
        {COMMIT_NAO_CHEGOU, {QStringLiteral("Não foi possivel salvar os dados!"), QStringLiteral("Inclusão Ok!")}},
        {COMMIT_CHEGOU_FORA_DO_AR,
         {QStringLiteral("Não foi possível confirmar se a inclusão do telefone 21 5555-0000 foi gravada. Verifique a "
                         "conexão e tente novamente."),
          QStringLiteral("A inclusão do telefone 21 5555-0000, que estava sem confirmação, foi gravada.")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        conexao().executar(QStringLiteral("delete from OperacaoCaixa"));
        roteiro->roteiro().mostradas.clear();
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        auto t = telefonesDoCarlos(*caixa.conexao, false);
        const auto digitarESalvar = [&] {
            t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
            if (t->Status() != TipoStatus{Tstatus::Novo}) {
                clicar(t->BtnMdNovo);
                digitar(t->EdtTelefone, numero);
                digitar(t->EdtTipo, QStringLiteral("FIXO"));
            }
            clicar(t->BtnMdSalvar);
        };
        caixa.cortando(caso.corte, digitarESalvar);
        // Told it failed or is not known: saved again, as the operator would.
        if (textos().last() != QStringLiteral("Inclusão Ok!")) digitarESalvar();
        EXPECT_EQ(textos(), caso.mensagens);
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Telefone Where cdPessoa = 103 and nmTelefone = "
                                       "'21 5555-0000'")),
                  QStringLiteral("1"));
        t.reset();
    }
}

// A telephone changed on the telephone form whose COMMIT answer is lost,
// saved again as told: changed once, and no message false (the old form
// told a failure, and the second «Salvar» was refused as changed by another
// till: it was this one).
TEST_P(FormularioDeClientes, AlteracaoDeTelefoneComCommitSemRespostaDitaComoFoi) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    const CasoDeCommitPerdido casos[] = {
        {COMMIT_CHEGOU, {QStringLiteral("Alteração Ok!")}},
        {COMMIT_NAO_CHEGOU, {QStringLiteral("Não foi possivel alterar os dados!"), QStringLiteral("Alteração Ok!")}},
        {COMMIT_CHEGOU_FORA_DO_AR,
         {QStringLiteral("Não foi possível confirmar se a alteração do telefone 21 1111-1111 foi gravada. Verifique "
                         "a conexão e tente novamente."),
          QStringLiteral("A alteração do telefone 21 1111-1111, que estava sem confirmação, foi gravada.")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        conexao().executar(QStringLiteral("delete from OperacaoCaixa"));
        roteiro->roteiro().mostradas.clear();
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        auto t = telefonesDoCarlos(*caixa.conexao, true);
        ASSERT_EQ(t->EdtTelefone->text(), QStringLiteral("21 1111-1111"));
        clicar(t->BtnMdAlterar);
        digitar(t->EdtTelefone, QStringLiteral("21 3333-3333"));
        caixa.cortando(caso.corte, [&] { clicar(t->BtnMdSalvar); });
        // Told it failed or is not known: saved again, as the operator would.
        if (t->Status() == TipoStatus{Tstatus::Alterar}) clicar(t->BtnMdSalvar);
        EXPECT_EQ(textos(), caso.mensagens);
        EXPECT_TRUE(t->Status() == TipoStatus{Tstatus::Padrao});
        EXPECT_EQ(valor(QStringLiteral("Select nmTelefone From Telefone Where cdPessoa = 103")),
                  QStringLiteral("21 3333-3333"));
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Telefone Where cdPessoa = 103")), QStringLiteral("1"));
        t.reset();
    }
}

// A customer changed twice in a row: the second save rests on what the first
// stored, never refused as another till's.
TEST_P(FormularioDeClientes, ClienteAlteradoDuasVezesSeguidas) {
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("101"));
    for (const char* rua : {"RUA UM", "RUA DOIS"}) {
        SCOPED_TRACE(rua);
        roteiro->roteiro().mostradas.clear();
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        digitar(f.EdtEndereco, QString::fromLatin1(rua));
        clicar(f.BtnMdSalvar);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Alteração ok!")});
        EXPECT_EQ(valor(QStringLiteral("Select nmLogradouro From Endereco Where cdPessoa = 101")),
                  QString::fromLatin1(rua));
    }
}

// A customer altered right after it was included, without going through
// the list: the alteration rests on the rows the inclusion stored (it was
// refused with «O cadastro do cliente 1235 foi alterado ou excluído em outro
// caixa…», nobody else having touched it). With the list filtered so that
// the new customer is not in it, what the form shows after the inclusion is
// the list's row, and an alteration stores onto that customer, its seller
// kept.
TEST_P(FormularioDeClientes, ClienteAlteradoLogoDepoisDeIncluido) {
    struct Caso {
        const char* filtro;
        const char* nome;
        const char* cpf;
        const char* codigoAlterado;   // the customer the alteration goes to
        const char* vendedor;         // his seller after it
    };
    const Caso casos[] = {
        {"%", "PAULO NOVO", "52998224725", "1235", "50"},
        {"ANA", "RITA NOVA", "39053344705", "101", "50"},
    };
    TFrmCdCliente& f = abrir();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.filtro);
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
        digitar(f.EdtConsulta, QString::fromLatin1(caso.filtro));
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
        roteiro->roteiro().mostradas.clear();
        clicar(f.BtnMdNovo);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
        digitar(f.EdtNome, QString::fromLatin1(caso.nome));
        digitar(f.MskCpf, QString::fromLatin1(caso.cpf));
        digitar(f.EdtEndereco, QStringLiteral("RUA NOVA"));
        f.CbxEstado->setCurrentIndex(f.CbxEstado->findText(QStringLiteral("SP")));
        f.CbxCidade->setCurrentIndex(f.CbxCidade->findText(QStringLiteral("CAMPINAS")));
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("MARIA VENDEDORA")));
        clicar(f.BtnMdSalvar);
        ASSERT_EQ(textos(), QStringList{QStringLiteral("Inclusão Ok!")});
        // What the form shows is what an alteration will be stored onto.
        EXPECT_EQ(f.EdtCodigo->text(), QString::fromLatin1(caso.codigoAlterado));

        roteiro->roteiro().mostradas.clear();
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        digitar(f.EdtEndereco, QStringLiteral("RUA ALTERADA"));
        clicar(f.BtnMdSalvar);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Alteração ok!")});
        const QString cd = QString::fromLatin1(caso.codigoAlterado);
        EXPECT_EQ(valor(QStringLiteral("Select nmLogradouro From Endereco Where cdPessoa = ") + cd),
                  QStringLiteral("RUA ALTERADA"));
        EXPECT_EQ(valor(QStringLiteral("Select cdPessoa_1 From Cliente Where cdPessoa = ") + cd),
                  QString::fromLatin1(caso.vendedor));
    }
    // The one not listed kept what was typed at its inclusion.
    EXPECT_EQ(valor(QStringLiteral("Select nmLogradouro From Endereco Where cdPessoa = 1236")), QStringLiteral("RUA NOVA"));
}

// The telephone form back on its list tab with the server failing the read
// (a table refused): the operator is told, and the grid keeps no telephone
// read before (21 1111-1111 stayed, as if read now); with the server back,
// the list tab lists it again.
TEST_P(FormularioDeClientes, TelefonesDeAntesNaoFicamComErroDoServidor) {
    auto t = telefonesDoCarlos(conexao(), true);
    ASSERT_EQ(t->ADOQryConsulta->rowCount(), 1);
    conexao().executar(QStringLiteral("alter table Telefone rename to Telefone_fora"));
    roteiro->roteiro().mostradas.clear();
    t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroConsulta);
    EXPECT_EQ(roteiro->mostradas().size(), 1u) << textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(t->ADOQryConsulta->rowCount(), 0);
    conexao().executar(QStringLiteral("alter table Telefone_fora rename to Telefone"));
    t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
    t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroConsulta);
    ASSERT_EQ(t->ADOQryConsulta->rowCount(), 1);
    EXPECT_EQ(t->ADOQryConsulta->item(0, 0)->text(), QStringLiteral("21 1111-1111"));
}

// The server fails the list read again right after a save or a deletion of
// a telephone (the table refused between the write's message and the
// re-read): the operator is told, and neither the grid nor the data tab
// keeps the list as it was before the write (the old number shown after
// «Alteração Ok!», the deleted telephone still listed). With the server back
// the list tab shows what was stored.
TEST_P(FormularioDeClientes, ReleituraDosTelefonesComErroDoServidorNaoDeixaAListaDeAntes) {
    struct Caso {
        const char* nome;
        QString ditoDaEscrita;
        std::function<void(TFrmCdTelefone&)> escrever;
        QStringList listadosDepois;
    };
    const Caso casos[] = {
        {"alteração", QStringLiteral("Alteração Ok!"),
         [this](TFrmCdTelefone& t) {
             clicar(t.BtnMdAlterar);
             digitar(t.EdtTelefone, QStringLiteral("21 2222-2222"));
             clicar(t.BtnMdSalvar);
         },
         {QStringLiteral("21 2222-2222")}},
        {"inclusão", QStringLiteral("Inclusão Ok!"),
         [this](TFrmCdTelefone& t) {
             clicar(t.BtnMdNovo);
             digitar(t.EdtTelefone, QStringLiteral("21 5555-5555"));
             clicar(t.BtnMdSalvar);
         },
         {QStringLiteral("21 1111-1111"), QStringLiteral("21 5555-5555")}},
        {"exclusão", QStringLiteral("Telefone excluído com sucesso!"),
         [this](TFrmCdTelefone& t) { clicar(t.BtnMdExcluir); }, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto t = telefonesDoCarlos(conexao(), true);
        ASSERT_EQ(t->EdtTelefone->text(), QStringLiteral("21 1111-1111"));
        roteiro->roteiro().mostradas.clear();
        bool fora = false;
        roteiro->roteiro().responder = [&](const ui::Mensagem& m) {
            if (m.botoes == ui::Botoes::SimNao) return ui::Resposta::Sim;
            if (m.texto == caso.ditoDaEscrita && !fora) {
                conexao().executar(QStringLiteral("alter table Telefone rename to Telefone_fora"));
                fora = true;
            }
            return ui::Resposta::Ok;
        };
        caso.escrever(*t);
        ASSERT_TRUE(fora) << textos().join(QStringLiteral(" | ")).toStdString();
        conexao().executar(QStringLiteral("alter table Telefone_fora rename to Telefone"));
        // The write told, then the failed re-read told.
        const QStringList ditos = avisos();
        EXPECT_EQ(ditos.size(), 2) << ditos.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(ditos.value(0), caso.ditoDaEscrita);
        EXPECT_EQ(t->ADOQryConsulta->rowCount(), 0);
        EXPECT_TRUE(t->telefones().empty());
        EXPECT_EQ(t->EdtTelefone->text(), QString());
        // The server back: the list tab shows what was stored.
        t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroConsulta);
        QStringList listados;
        for (int i = 0; i < t->ADOQryConsulta->rowCount(); ++i) listados << t->ADOQryConsulta->item(i, 0)->text();
        EXPECT_EQ(listados, caso.listadosDepois);
        roteiro->roteiro().responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : ui::Resposta::Ok;
        };
        t.reset();
    }
}

// A telephone changed twice in a row on the telephone form, without leaving
// the data tab: each save rests on what the one before stored (the second
// was refused as changed by another till: the form kept the row as first
// listed).
TEST_P(FormularioDeClientes, TelefoneAlteradoDuasVezesSeguidas) {
    auto t = telefonesDoCarlos(conexao(), true);
    for (const char* numero : {"21 3333-3333", "21 4444-4444"}) {
        SCOPED_TRACE(numero);
        roteiro->roteiro().mostradas.clear();
        clicar(t->BtnMdAlterar);
        digitar(t->EdtTelefone, QString::fromLatin1(numero));
        clicar(t->BtnMdSalvar);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Alteração Ok!")});
        EXPECT_EQ(valor(QStringLiteral("Select nmTelefone From Telefone Where cdPessoa = 103")),
                  QString::fromLatin1(numero));
        EXPECT_EQ(t->EdtTelefone->text(), QString::fromLatin1(numero));
    }
}

// The same for a telephone deleted: deleted once, every message true (the
// old form told «Você não pode excluir este telefone!» for a deletion that
// took, and with the server out of reach its reload threw out of the click).
TEST_P(FormularioDeClientes, ExclusaoDeTelefoneComCommitSemRespostaDitaComoFoi) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    const QString excluido = QStringLiteral("Telefone excluído com sucesso!");
    const CasoDeCommitPerdido casos[] = {
        {COMMIT_CHEGOU, {excluido}},
        {COMMIT_NAO_CHEGOU,
         {QStringLiteral("A conexão com o banco de dados caiu antes de a gravação ser confirmada, e a exclusão do "
                         "telefone 21 1111-1111 não foi gravada. Exclua o telefone de novo."),
          excluido}},
        {COMMIT_CHEGOU_FORA_DO_AR,
         {QStringLiteral("Não foi possível confirmar se a exclusão do telefone 21 1111-1111 foi gravada. Verifique "
                         "a conexão e tente novamente."),
          QStringLiteral("A exclusão do telefone 21 1111-1111, que estava sem confirmação, foi gravada.")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        conexao().executar(QStringLiteral("delete from OperacaoCaixa"));
        roteiro->roteiro().mostradas.clear();
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        auto t = telefonesDoCarlos(*caixa.conexao, true);
        ASSERT_EQ(t->EdtTelefone->text(), QStringLiteral("21 1111-1111"));
        caixa.cortando(caso.corte, [&] { clicar(t->BtnMdExcluir); });
        // Told it failed or is not known: deleted again while still listed.
        if (avisos().last() != excluido && !t->telefones().empty()) {
            t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
            clicar(t->BtnMdExcluir);
        }
        EXPECT_EQ(avisos(), caso.mensagens);
        EXPECT_TRUE(t->telefones().empty());
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Telefone Where cdPessoa = 103")), QStringLiteral("0"));
        t.reset();
    }
}

// "Novo" from the keyboard (Alt+N) leaves the keys in the name field: what
// is typed next is the new customer's name.
TEST_P(FormularioDeClientes, NovoPeloTecladoDeixaOFocoNoNome) {
    TFrmCdCliente& f = abrir();
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_N, Qt::AltModifier);
    // The button's click is animated: wait for it, a loaded machine included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Status() == TipoStatus{Tstatus::Novo}; }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), f.EdtNome)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nenhum");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ZE"));
    EXPECT_EQ(f.EdtNome->text(), QStringLiteral("ZE"));
    EXPECT_FALSE(textos().contains(QStringLiteral("Selecione o vendedor!")));
}

TEST_P(FormularioDeClientes, SalvarRecusaSemPerderODigitado) {
    TFrmCdCliente& f = abrir();
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    clicar(f.BtnMdNovo);
    digitar(f.EdtNome, QStringLiteral("PAULO"));
    f.CbxVendedor->setCurrentIndex(0);
    f.CbxEstado->setCurrentIndex(f.CbxEstado->findText(QStringLiteral("SP")));
    f.CbxCidade->setCurrentIndex(0);
    // A CPF of the wrong length gets the invalid-number message.
    digitar(f.MskCpf, QStringLiteral("123"));
    clicar(f.BtnMdSalvar);
    EXPECT_TRUE(textos().contains(QStringLiteral("CPF inválido redigite ou deixe em branco!")));
    EXPECT_TRUE(f.MskCpf->text().isEmpty());
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
    // Leaving the data tab and coming back keeps what was typed.
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    EXPECT_EQ(f.EdtNome->text(), QStringLiteral("PAULO"));
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
    EXPECT_TRUE(f.BtnMdSalvar->isEnabled());
    // A CPF of another customer: No keeps the form as it is.
    respostaSimNao = ui::Resposta::Nao;
    digitar(f.MskCpf, cenario::CPF_JOAO);
    clicar(f.BtnMdSalvar);
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Este CPF já está cadastrado com o\r\nCLIENTE --> 102 - JOAO")));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa")), QStringLiteral("9"));
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
    // An amount that is not a number is refused with a message.
    digitar(f.EdtLimite, QStringLiteral(","));
    f.EdtNome->setFocus();
    EXPECT_EQ(textos().last(), QStringLiteral("Valor inválido: digite um número, com a vírgula para os centavos."));
}

// A date typed that is no date (a day past the month's end, month 13, a
// year cut short) is refused at the save with a message, the form stays in
// the alteration with the text as typed, and the stored date is untouched
// (it was stored as no date, without a word).
TEST_P(FormularioDeClientes, DataDigitadaQueNaoEDataRecusadaNoSalvar) {
    struct Caso {
        const char* campo;
        const char* texto;
        const char* mensagem;
        const char* coluna;   // the stored value that must not change
    };
    const Caso casos[] = {
        {"MskNascimento", "31021990", "Data de nascimento inválida: digite dia, mês e ano (dd/mm/aaaa) ou deixe em branco.",
         "Select dtNascimento From P_Fisica Where cdPessoa = 101"},
        {"MskNascimento", "15131990", "Data de nascimento inválida: digite dia, mês e ano (dd/mm/aaaa) ou deixe em branco.",
         "Select dtNascimento From P_Fisica Where cdPessoa = 101"},
        {"MskNascimento", "120519", "Data de nascimento inválida: digite dia, mês e ano (dd/mm/aaaa) ou deixe em branco.",
         "Select dtNascimento From P_Fisica Where cdPessoa = 101"},
        {"EdtDataChegada", "32/01/2024", "Data inicial do contrato inválida: digite dia, mês e ano (dd/mm/aaaa).",
         "Select dtInicio From Cliente Where cdPessoa = 101"},
        {"EdtDataSaida", "29/02/2023", "Data final do contrato inválida: digite dia, mês e ano (dd/mm/aaaa).",
         "Select dtFim From Cliente Where cdPessoa = 101"},
    };
    conexao().executar(QStringLiteral("update Cliente set dsContrato = 'C-1', tpStatus = 1, nrVisitas = 2, "
                                      "dtInicio = '2023-01-15 00:00:00.000', dtFim = '2023-07-15 00:00:00.000' "
                                      "where cdPessoa = 101"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        TContextoCadastroCliente c = contexto();
        c.contratos = true;
        TFrmCdCliente& f = abrir(c);
        mostrarCliente(QStringLiteral("101"));
        const QString antes = valor(QString::fromUtf8(caso.coluna));
        clicar(f.BtnMdAlterar);
        auto* campo = f.findChild<QLineEdit*>(QString::fromLatin1(caso.campo));
        ASSERT_NE(campo, nullptr);
        if (campo->parentWidget() == f.TbSheetContratos || campo->parentWidget()->parentWidget() == f.TbSheetContratos)
            f.PgCtrolMdCadastro->setCurrentWidget(f.TbSheetContratos);
        const int mostradas = static_cast<int>(textos().size());
        digitar(campo, QString::fromUtf8(caso.texto));
        const QString digitado = campo->text();
        clicar(f.BtnMdSalvar);
        EXPECT_TRUE(textos().mid(mostradas).contains(QString::fromUtf8(caso.mensagem)))
            << textos().mid(mostradas).join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(textos().contains(QStringLiteral("Alteração ok!")));
        EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        EXPECT_EQ(campo->text(), digitado);
        EXPECT_EQ(valor(QString::fromUtf8(caso.coluna)), antes);
        form.reset();
    }
}

TEST_P(FormularioDeClientes, RuaAlteradaDuasVezesNoMesmoDia) {
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("101"));
    EXPECT_EQ(f.EdtEndereco->text(), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(f.CbxCidade->currentText(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(f.CbxVendedor->currentText(), QStringLiteral("MARIA VENDEDORA"));
    EXPECT_EQ(f.CbxTelefone->count(), 2);
    for (const char* rua : {"RUA PRIMEIRA", "RUA SEGUNDA"}) {
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        digitar(f.EdtEndereco, QString::fromLatin1(rua));
        clicar(f.BtnMdSalvar);
        EXPECT_TRUE(textos().contains(QStringLiteral("Alteração ok!")));
        EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
        mostrarCliente(QStringLiteral("101"));
    }
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From PESSOA_ALT_SPED Where cdPessoa = 101")), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("Select dsConteudoAnterior From PESSOA_ALT_SPED Where nrCampo = '10'")),
              QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(f.EdtEndereco->text(), QStringLiteral("RUA SEGUNDA"));
}

TEST_P(FormularioDeClientes, IndividuoViraEmpresa) {
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("102"));
    clicar(f.BtnMdAlterar);
    // Seller 120 is no employee: no seller is shown, and one must be chosen.
    EXPECT_EQ(f.CbxVendedor->currentIndex(), -1);
    f.CbxVendedor->setCurrentIndex(0);
    clicar(f.RgPessoaD->botao(1));
    EXPECT_TRUE(f.MskCgc->isVisible());
    EXPECT_FALSE(f.MskCpf->isVisible());
    digitar(f.MskCgc, QStringLiteral("11444777000161"));
    // The company name is required for a company.
    clicar(f.BtnMdSalvar);
    EXPECT_EQ(textos().last(), QStringLiteral("Você não preencheu os campos obrigatórios!"));
    digitar(f.EdtRazao, QStringLiteral("JOAO ME"));
    clicar(f.BtnMdSalvar);
    EXPECT_TRUE(textos().contains(QStringLiteral("Alteração ok!")));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From P_Fisica Where cdPessoa = 102")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("Select CGC From P_Juridica Where cdPessoa = 102")), QStringLiteral("11444777000161"));
}

// Another program deleted customer 102, or blocked it (inactive), while
// this till had it in alteration: told, nothing written (the block stays),
// the edits kept on screen.
TEST_P(FormularioDeClientes, AlteracaoQueFalhaFicaEmEdicao) {
    const struct {
        const char* nome;
        const char* outroPrograma;
        const char* pessoa;   // Pessoa.dsAtivo afterwards ("<nenhuma>": no row)
    } casos[] = {
        {"excluído", "delete from Pessoa where cdPessoa = 102", "<nenhuma>"},
        {"bloqueado", "update Pessoa set dsAtivo = 'N' where cdPessoa = 102", "N"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        cenario::criarClientes([this](const QString& sql) { conexao().executar(sql); });
        conexao().executar(QStringLiteral("update Pessoa set dsAtivo = 'S' where cdPessoa = 102"));
        TFrmCdCliente& f = abrir();
        mostrarCliente(QStringLiteral("102"));
        clicar(f.BtnMdAlterar);
        f.CbxVendedor->setCurrentIndex(0);
        digitar(f.EdtEndereco, QStringLiteral("RUA QUE NAO GRAVA"));
        conexao().executar(QString::fromLatin1(caso.outroPrograma));
        clicar(f.BtnMdSalvar);
        EXPECT_EQ(textos().last(), mensagemClienteMudou(102));
        EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        EXPECT_EQ(f.EdtEndereco->text(), QStringLiteral("RUA QUE NAO GRAVA"));
        EXPECT_FALSE(f.EdtEndereco->isReadOnly());
        EXPECT_EQ(valor(QStringLiteral("Select dsAtivo From Pessoa Where cdPessoa = 102")),
                  QString::fromLatin1(caso.pessoa));
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Endereco Where nmLogradouro = 'RUA QUE NAO GRAVA'")),
                  QStringLiteral("0"));
        form.reset();
    }
}

TEST_P(FormularioDeClientes, ExclusaoRecusadaComLancamentoPermitidaSem) {
    conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('1', 101, 'F')"));
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("101"));
    clicar(f.BtnMdExcluir);
    EXPECT_EQ(textos().last(), QStringLiteral("Este cliente possui lancamentos. Você não poderá excluí-lo!"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa Where cdPessoa = 101")), QStringLiteral("1"));

    // Customer 102 has an open pre-sale: the question comes first; No keeps it.
    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (5, 102, 'N', 0)"));
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
    mostrarCliente(QStringLiteral("102"));
    int perguntas = 0;
    roteiro->roteiro().responder = [&](const ui::Mensagem& m) {
        if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
        return ++perguntas == 1 ? ui::Resposta::Sim : ui::Resposta::Nao;
    };
    clicar(f.BtnMdExcluir);
    EXPECT_TRUE(textos().last().contains(QStringLiteral("1 pré-venda(s) em aberto")));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa Where cdPessoa = 102")), QStringLiteral("1"));
    // Yes to both: deleted with its pre-sale; the dialog stays open.
    respostaSimNao = ui::Resposta::Sim;
    roteiro->roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : ui::Resposta::Ok;
    };
    clicar(f.BtnMdExcluir);
    EXPECT_TRUE(textos().contains(QStringLiteral("Cliente excluído com sucesso!")));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa Where cdPessoa = 102")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento")), QStringLiteral("0"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.ADOQryConsulta->rowCount(), 4);
    // A customer marked "not to be deleted" is refused.
    mostrarCliente(QStringLiteral("120"));
    clicar(f.BtnMdExcluir);
    EXPECT_EQ(textos().last(), QStringLiteral("Este cliente não pode ser excluido!"));
}

// Another till stores a launch (a sale) or an equipment of the customer
// while the operator answers the pre-sale question: the deletion looks
// again when it writes, refuses with the same message and deletes nothing
// (the customer, its pre-sale and the other till's row all stay).
TEST_P(FormularioDeClientes, LancamentoDeOutroCaixaDuranteAPerguntaImpedeAExclusao) {
    struct Caso {
        const char* nome;
        const char* insercao;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"venda", "insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('0004321', 102, 'F')",
         "Este cliente possui lancamentos. Você não poderá excluí-lo!"},
        {"equipamento", "insert into Objeto (nrObjeto, cdPessoa, dsModelo) values (7, 102, 'CENTRAL')",
         "Este cliente possui equipamentos. Você não poderá excluí-lo!"},
    };
    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (5, 102, 'N', 0)"));
    db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
    outroCaixa.definirStringConexao(banco().stringConexao());
    outroCaixa.abrir();
    TFrmCdCliente& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
        mostrarCliente(QStringLiteral("102"));
        roteiro->roteiro().responder = [&](const ui::Mensagem& m) {
            if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
            if (m.texto.contains(QStringLiteral("pré-venda(s) em aberto")))
                outroCaixa.executar(QString::fromUtf8(c.insercao));
            return ui::Resposta::Sim;
        };
        clicar(f.BtnMdExcluir);
        EXPECT_EQ(textos().last(), QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(textos().contains(QStringLiteral("Cliente excluído com sucesso!")));
        for (const char* t : {"Pessoa", "Cliente", "P_Fisica", "Endereco"})
            EXPECT_EQ(valor(QStringLiteral("Select Count(*) From %1 Where cdPessoa = 102").arg(QLatin1String(t))),
                      QStringLiteral("1"))
                << t;
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento Where cdCliente = 102")), QStringLiteral("1"));
        // Taken away again for the next case.
        conexao().executar(QStringLiteral("delete from Lancto where cdPessoa = 102"));
        conexao().executar(QStringLiteral("delete from Objeto where cdPessoa = 102"));
    }
}

// Another till makes a pre-sale for the customer while the operator answers
// «Este cliente tem 1 pré-venda(s) em aberto…»: the deletion took both, the
// new one never named to the operator. It deletes nothing now, tells how many
// there are, and a second deletion asks about them all.
TEST_P(FormularioDeClientes, PrevendaDeOutroCaixaDuranteAPerguntaNaoEApagadaSemSerDita) {
    conexao().executar(QStringLiteral(
        "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) values (5, 102, 'N', 0)"));
    db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
    outroCaixa.definirStringConexao(banco().stringConexao());
    outroCaixa.abrir();
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("102"));
    QStringList perguntas;
    roteiro->roteiro().responder = [&](const ui::Mensagem& m) {
        if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
        perguntas << m.texto;
        if (m.texto.contains(QStringLiteral("1 pré-venda(s) em aberto")))
            outroCaixa.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, nrObjeto) "
                                               "values (6, 102, 'A', null)"));
        return ui::Resposta::Sim;
    };
    clicar(f.BtnMdExcluir);
    EXPECT_EQ(avisos().last(),
              QStringLiteral("Este cliente tem agora 2 pré-venda(s) em aberto (outro caixa fez pré-venda para ele "
                             "depois da pergunta). Nada foi excluído; exclua o cliente de novo para confirmar."));
    EXPECT_FALSE(textos().contains(QStringLiteral("Cliente excluído com sucesso!")));
    for (const char* t : {"Pessoa", "Cliente", "P_Fisica", "Endereco"})
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From %1 Where cdPessoa = 102").arg(QLatin1String(t))),
                  QStringLiteral("1"))
            << t;
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento Where cdCliente = 102")), QStringLiteral("2"));

    // Deleted again: the question names both, and both go with the customer.
    mostrarCliente(QStringLiteral("102"));
    perguntas.clear();
    clicar(f.BtnMdExcluir);
    EXPECT_TRUE(perguntas.last().contains(QStringLiteral("2 pré-venda(s) em aberto"))) << perguntas.join(u'\n').toStdString();
    EXPECT_EQ(avisos().last(), QStringLiteral("Cliente excluído com sucesso!"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa Where cdPessoa = 102")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Orcamento Where cdCliente = 102")), QStringLiteral("0"));
}

// A customer deleted whose COMMIT answer is lost (PostgreSQL through the
// suite's proxy), deleted again as told: deleted once, its event logged
// once, every message true (the old form told «Você não pode excluir este
// cliente!» for a deletion that took, logged nothing, and with the server
// out of reach its reload threw out of the click).
TEST_P(FormularioDeClientes, ExclusaoComCommitSemRespostaDitaComoFoi) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    const QString excluido = QStringLiteral("Cliente excluído com sucesso!");
    const struct {
        const char* codigo;
        CasoDeCommitPerdido caso;
    } casos[] = {
        {"102", {COMMIT_CHEGOU, {excluido}}},
        {"103",
         {COMMIT_NAO_CHEGOU,
          {QStringLiteral("A conexão com o banco de dados caiu antes de a gravação ser confirmada, e a exclusão do "
                          "cliente 103 não foi gravada. Exclua o cliente de novo."),
           excluido}}},
        {"1234",
         {COMMIT_CHEGOU_FORA_DO_AR,
          {QStringLiteral("Não foi possível confirmar se a exclusão do cliente 1234 foi gravada. Verifique a conexão "
                          "e tente novamente."),
           QStringLiteral("A exclusão do cliente 1234, que estava sem confirmação, foi gravada.")}}},
    };
    for (const auto& [codigoDoCaso, caso] : casos) {
        SCOPED_TRACE(caso.corte.nome);
        const QString codigo = QString::fromLatin1(codigoDoCaso);
        roteiro->roteiro().mostradas.clear();
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TFrmCdCliente& f = abrirPeloProxy(caixa, contexto());
        mostrarCliente(codigo);
        ASSERT_EQ(f.EdtCodigo->text(), codigo);
        caixa.cortando(caso.corte, [&] { clicar(f.BtnMdExcluir); });
        const auto listado = [&] {
            for (const TLinhaCliente& l : f.linhas())
                if (l.valor(QStringLiteral("Codigo")) == codigo) return true;
            return false;
        };
        // Told it failed or is not known: deleted again while still listed,
        // as the operator would.
        if (!avisos().isEmpty() && avisos().last() != excluido && listado()) {
            f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
            mostrarCliente(codigo);
            clicar(f.BtnMdExcluir);
        }
        EXPECT_EQ(avisos(), caso.mensagens);
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Pessoa Where cdPessoa = %1").arg(codigo)),
                  QStringLiteral("0"));
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From LogEventos Where dsEvento = 'Exclusão de cliente.' and "
                                       "dsLancamento = '%1'")
                            .arg(codigo)),
                  QStringLiteral("1"));
        form.reset();
    }
}

TEST_P(FormularioDeClientes, SemPermissaoVoltaAoPadrao) {
    permissoes.esvaziar();
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("101"));
    clicar(f.BtnMdNovo);
    EXPECT_EQ(textos().last(), QStringLiteral("Acesso Negado!"));
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
    EXPECT_EQ(f.EdtNome->text(), QStringLiteral("ANA MARIA"));
}

TEST_P(FormularioDeClientes, CepDoServicoLocal) {
    ServidorHttpTeste servico;
    servico.responderCom([](const ServidorHttpTeste::Requisicao& r) {
        ServidorHttpTeste::Resposta resposta;
        const QString cep = r.consulta().queryItemValue(QStringLiteral("cep"));
        if (cep == QLatin1String("13010000"))
            resposta.corpo = "resultado=1&resultado_txt=ok&uf=SP&cidade=Campinas&bairro=Centro&tipo_logradouro=Rua"
                             "&logradouro=Bar%E3o+de+Jaguara";
        else if (cep == QLatin1String("01001000"))
            resposta.corpo = "resultado=1&resultado_txt=ok&uf=SP&cidade=Santos&bairro=Gonzaga&tipo_logradouro=Avenida"
                             "&logradouro=Ana+Costa";
        else
            resposta.corpo = "resultado=0&resultado_txt=cep+nao+encontrado&uf=&cidade=&bairro=&tipo_logradouro="
                             "&logradouro=";
        return resposta;
    });
    TContextoCadastroCliente c = contexto();
    c.cep.urlServico = servico.url(QStringLiteral("/web_cep.php"));
    c.cep.tempoLimiteMs = 5000;
    TFrmCdCliente& f = abrir(c);
    mostrarCliente(QStringLiteral("101"));
    // Browsing: the button does nothing.
    digitar(f.EdtCep, QString());
    clicar(f.SpdBtnCEP);
    EXPECT_TRUE(servico.requisicoes().isEmpty());

    clicar(f.BtnMdAlterar);
    digitar(f.EdtCep, QStringLiteral("13010000"));
    clicar(f.SpdBtnCEP);
    EXPECT_EQ(f.CbxEstado->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(f.CbxCidade->currentText(), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(f.EdtCdMunicipio->text(), QStringLiteral("3509502"));
    EXPECT_EQ(f.EdtBairro->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(f.EdtEndereco->text(), QStringLiteral("RUA BARÃO DE JAGUARA"));

    // Not found.
    digitar(f.EdtCep, QStringLiteral("99999999"));
    clicar(f.SpdBtnCEP);
    EXPECT_EQ(textos().last(), QStringLiteral("CEP não encontrado."));
    EXPECT_EQ(f.EdtBairro->text(), QStringLiteral("CENTRO"));

    // A city missing from the state's list: no city, and the save asks for it.
    digitar(f.EdtCep, QStringLiteral("01001000"));
    clicar(f.SpdBtnCEP);
    EXPECT_EQ(f.CbxCidade->currentIndex(), -1);
    EXPECT_TRUE(f.EdtCdMunicipio->text().isEmpty());
    EXPECT_EQ(f.EdtBairro->text(), QStringLiteral("GONZAGA"));
    clicar(f.BtnMdSalvar);
    EXPECT_EQ(textos().last(), QStringLiteral("Selecione a cidade novamente"));
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});

    // A CEP of 7 digits is refused when the field is left.
    digitar(f.EdtCep, QStringLiteral("1234567"));
    f.EdtNome->setFocus();
    EXPECT_EQ(textos().last(), QStringLiteral("CEP inválido, favor preencher corretamente."));
}

namespace {
class AbridorDeTeste : public TAbridorDeEndereco {
public:
    bool abrir(const QUrl& url) override {
        urls << url;
        return true;
    }
    QList<QUrl> urls;
};
} // namespace

TEST_P(FormularioDeClientes, MapaCartaoEVencimentos) {
    AbridorDeTeste abridor;
    definirAbridorDeEndereco(&abridor);
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("101"));
    clicar(f.BtnMdAlterar);
    digitar(f.EdtEndereco, QStringLiteral("RUA SENDO DIGITADA"));
    clicar(f.BtBtnMapa);
    definirAbridorDeEndereco(nullptr);
    ASSERT_EQ(abridor.urls.size(), 1);
    EXPECT_TRUE(abridor.urls[0].toEncoded().contains("&q=RUA%20DAS%20FLORES%2C%2010%2C%20SAO%20PAULO-SP&"))
        << "the stored address, not the one being typed";

    // The card's button is hidden on this form: its handler runs.
    f.BtnCriarNrCartaoClick();
    EXPECT_EQ(f.EdtnrCartao->text(), QStringLiteral("1015"));

    f.PgCtrolMdCadastro->setCurrentWidget(f.TabSheet1);
    f.RgTpVencimento->setItemIndex(3);
    EXPECT_TRUE(f.EdtDia2->isVisible());
    digitar(f.EdtDias, QStringLiteral("10"));
    digitar(f.EdtDia2, QStringLiteral("10"));
    f.EdtDias->setFocus();
    EXPECT_EQ(textos().last(), QStringLiteral("As datas de vencimento não podem ser iguais!"));
    EXPECT_TRUE(f.EdtDia2->hasFocus());
    f.RgTpVencimento->setItemIndex(0);
    EXPECT_EQ(f.EdtDias->text(), QStringLiteral("0"));
    EXPECT_FALSE(f.EdtDia2->isVisible());
}

TEST_P(FormularioDeClientes, TelefonesDoCliente) {
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("103"));
    EXPECT_EQ(f.CbxTelefone->count(), 0);
    // The telephone form, opened from the register: two added, one deleted.
    QTimer::singleShot(0, [&] {
        auto* t = f.findChild<TFrmCdTelefone*>();
        ASSERT_NE(t, nullptr);
        QApplication::setActiveWindow(t);
        for (const char* numero : {"  21 1111-1111", "21 2222-2222"}) {
            t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
            clicar(t->BtnMdNovo);
            digitar(t->EdtTelefone, QString::fromLatin1(numero));
            digitar(t->EdtTipo, QStringLiteral("FIXO"));
            clicar(t->BtnMdSalvar);
        }
        t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroConsulta);
        EXPECT_EQ(t->ADOQryConsulta->rowCount(), 2);
        EXPECT_EQ(t->ADOQryConsulta->item(0, 0)->text(), QStringLiteral("21 1111-1111")) << "stored trimmed";
        // "&Excluir" answered No keeps the dialog and the telephone.
        respostaSimNao = ui::Resposta::Nao;
        clicar(t->BtnMdProximo);
        t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
        clicar(t->BtnMdExcluir);
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(t->telefones().size(), 2u);
        respostaSimNao = ui::Resposta::Sim;
        t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroConsulta);
        clicar(t->BtnMdProximo);
        t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
        clicar(t->BtnMdExcluir);
        EXPECT_TRUE(t->isVisible());
        ASSERT_EQ(t->telefones().size(), 1u);
        EXPECT_EQ(t->telefones()[0].numero, QStringLiteral("21 1111-1111"));
        // Esc ends it (the cancel button's key while enabled).
        t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
        clicar(t->BtnMdNovo);
        QTest::keyClick(t, Qt::Key_Escape);
        EXPECT_FALSE(t->isVisible());
    });
    clicar(f.SBtnTelefone);
    EXPECT_EQ(f.CbxTelefone->count(), 1);
    EXPECT_EQ(f.CbxTelefone->currentText(), QStringLiteral("21 1111-1111"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Telefone Where cdPessoa = 103")), QStringLiteral("1"));
}

// The installation that keeps contracts: the visits of customer 101 and, on
// Yes, of the other customers of its type; every question is asked with no
// transaction open.
TEST_P(FormularioDeClientes, ContratoAbreVisitasPreventivas) {
    conexao().executar(QStringLiteral(
        "update Cliente set dsContrato = 'C-1', tpStatus = 1, nrVisitas = 2, cdTecnico = 52, "
        "dtInicio = '2023-01-15 00:00:00.000', dtFim = '2023-07-15 00:00:00.000' where cdPessoa = 101"));
    conexao().executar(QStringLiteral("insert into Chamado (cdChamado, dsStatus, dsTipo, cdPessoa, cdPessoa_1) "
                                      "values (1, 'A', 'P', 103, 52)"));
    TContextoCadastroCliente c = contexto();
    c.contratos = true;
    c.hoje = [] { return QDate(2023, 1, 10); };
    TFrmCdCliente& f = abrir(c);
    EXPECT_FALSE(f.DBGrid1->isColumnHidden(2));
    mostrarCliente(QStringLiteral("101"));
    f.PgCtrolMdCadastro->setCurrentWidget(f.TbSheetContratos);
    EXPECT_EQ(f.EdtContrato->text(), QStringLiteral("C-1"));
    EXPECT_EQ(f.CBStatus->currentText(), QStringLiteral("Aberto"));
    EXPECT_EQ(f.CBTecnico->currentText(), QStringLiteral("TIAGO TECNICO"));
    EXPECT_EQ(f.CBCodigoTec->text(), QStringLiteral("52"));
    EXPECT_EQ(f.EdtDataChegada->text(), QStringLiteral("15/01/2023"));

    QStringList perguntas;
    bool emTransacao = false;
    roteiro->roteiro().responder = [&](const ui::Mensagem& m) {
        if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
        perguntas << m.texto;
        emTransacao = emTransacao || conexao().emTransacao();
        // Yes to the other customers of the type; No to the one with open calls.
        return m.texto.startsWith(QStringLiteral("Atenção! Existem")) ? ui::Resposta::Sim : ui::Resposta::Nao;
    };
    clicar(f.Button1);
    EXPECT_FALSE(emTransacao);
    ASSERT_EQ(perguntas.size(), 2) << perguntas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(perguntas[0], QStringLiteral("Atenção! Existem 3 clientes do tipo VAREJO!\r\nDeseja cadastrar esse mesmo "
                                           "contrato para todos esses clientes?"));
    EXPECT_TRUE(perguntas[1].startsWith(QStringLiteral("Já existe chamados abertos para o cliente MERCADO 100% BOM!")));
    EXPECT_EQ(textos().last(), QStringLiteral("Chamados abertos com sucesso!"));
    // 101, 102 and 120 get two visits each (1 April and 1 June); 103 none.
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado Where cdPessoa = 101")), QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado Where cdPessoa = 103")), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado")), QStringLiteral("7"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(Distinct cdChamado) From Chamado")), QStringLiteral("7"));
    for (const QDate& dia : {QDate(2023, 4, 1), QDate(2023, 6, 1)}) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("Select Count(*) From Chamado Where cdPessoa = 102 and dtData = :D"));
        q.param(QStringLiteral("D"), dia);
        q.open();
        EXPECT_EQ(q.campo(0).asInteger(), 1) << dia.toString(Qt::ISODate).toStdString();
    }

    // While altering, or without "Aberto", nothing is opened.
    clicar(f.BtnMdAlterar);
    clicar(f.Button1);
    EXPECT_EQ(textos().last(), QStringLiteral("Antes de abrir um chamado técnico, conclua as alterações na aba dados e "
                                              "clique em salvar!"));
    clicar(f.BtnMdCancelar);
    f.CBStatus->setCurrentIndex(2);
    clicar(f.Button1);
    EXPECT_EQ(textos().last(), QStringLiteral("Para abrir um chamado,o status tem que ser \"Aberto\"!"));
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado")), QStringLiteral("7"));
}

// The visits of a contract whose COMMIT answer is lost (PostgreSQL through
// the suite's proxy), then opened again as the message says, Yes to every
// question: the visits are stored once and every message is true.
// Reached the server: told opened. Did not: the failure, and the next click
// opens them. Reached it with the server out of reach for the look-up: not
// known, said so; the next click finds them stored and says so, asking
// nothing (the old form told a failure, and the next click, after «Já
// existe chamados abertos…» answered Yes, opened the same visits again).
TEST_P(FormularioDeClientes, ContratoComCommitSemRespostaAbreAsVisitasUmaVez) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    conexao().executar(QStringLiteral(
        "update Cliente set dsContrato = 'C-1', tpStatus = 1, nrVisitas = 2, cdTecnico = 52, "
        "dtInicio = '2023-01-15 00:00:00.000', dtFim = '2023-07-15 00:00:00.000' where cdPessoa = 101"));
    const QString ok = QStringLiteral("Chamados abertos com sucesso!");
    // Each message the start of what is shown.
    const struct {
        CasoDeCommitPerdido caso;
        const char* comando = "COMMIT";   // the command whose answer is lost
    } casos[] = {
        {{COMMIT_CHEGOU, {ok}}},
        {{COMMIT_NAO_CHEGOU,
          {QStringLiteral("A conexão com o banco de dados caiu antes de a gravação ser confirmada, e a abertura dos "
                          "chamados técnicos do cliente ANA MARIA não foi gravada. Abra os chamados de novo."),
           ok}}},
        {{COMMIT_CHEGOU_FORA_DO_AR,
          {QStringLiteral("Não foi possível confirmar se a abertura dos chamados técnicos do cliente ANA MARIA foi "
                          "gravada. Verifique a conexão e tente novamente."),
           QStringLiteral("A abertura dos chamados técnicos do cliente ANA MARIA, que estava sem confirmação, foi "
                          "gravada.")}}},
        // Cut before the COMMIT, the server out of reach: surely not stored;
        // the failure told (its reason follows) and the form still usable.
        {{{"antes do COMMIT, servidor fora do ar", ProxyPostgres::Corte::AntesDeChegar, true},
          {QStringLiteral("Erro ao abrir o(s) chamado(s) técnico(s). Motivo: "), ok}},
         "Insert Into Chamado"},
    };
    for (const auto& [caso, comando] : casos) {
        SCOPED_TRACE(caso.corte.nome);
        conexao().executar(QStringLiteral("delete from Chamado"));
        conexao().executar(QStringLiteral("delete from OperacaoCaixa"));
        roteiro->roteiro().mostradas.clear();
        QStringList perguntas;
        roteiro->roteiro().responder = [&](const ui::Mensagem& m) {
            if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
            perguntas << m.texto;
            // Only customer 101; Yes to opening them over open calls (the
            // operator was told none were stored).
            return m.texto.startsWith(QStringLiteral("Atenção! Existem")) ? ui::Resposta::Nao : ui::Resposta::Sim;
        };
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TContextoCadastroCliente ctx = contexto();
        ctx.contratos = true;
        ctx.hoje = [] { return QDate(2023, 1, 10); };
        TFrmCdCliente& f = abrirPeloProxy(caixa, std::move(ctx));
        mostrarCliente(QStringLiteral("101"));
        f.PgCtrolMdCadastro->setCurrentWidget(f.TbSheetContratos);
        caixa.cortando(caso.corte, [&] { clicar(f.Button1); }, comando);
        // Told it failed or is not known: opened again, as the operator would.
        const qsizetype perguntasDaPrimeira = perguntas.size();
        if (avisos().last() != ok) {
            mostrarCliente(QStringLiteral("101"));
            f.PgCtrolMdCadastro->setCurrentWidget(f.TbSheetContratos);
            clicar(f.Button1);
            // In doubt, the click settles the first one and asks nothing.
            if (caso.corte.foraDoAr && caso.corte.corte == ProxyPostgres::Corte::DepoisDeChegar) {
                EXPECT_EQ(perguntas.size(), perguntasDaPrimeira);
            }
        }
        const QStringList lidos = avisos();
        EXPECT_EQ(lidos.size(), caso.mensagens.size()) << lidos.join(QStringLiteral(" | ")).toStdString();
        for (qsizetype i = 0; i < std::min(lidos.size(), caso.mensagens.size()); ++i)
            EXPECT_TRUE(lidos[i].startsWith(caso.mensagens[i])) << lidos[i].toStdString();
        EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado Where cdPessoa = 101")), QStringLiteral("2"))
            << perguntas.join(QStringLiteral(" | ")).toStdString();
        form.reset();
    }
}

// A keyed write left in doubt (its COMMIT's answer lost after reaching the
// server, the server out of reach for the look-up), then the form closed and
// opened again and the write repeated as the operator would: the repeat
// rests on the first one's key, so it is stored once and told as the open
// form tells it. The old form kept the key in its memory only: the repeat
// began a new key and stored the customer, the telephone or the visits a
// second time (the visits after «Já existe chamados abertos…» answered Yes).
// «repetidaForaDoAr»: repeated once more before closing, the server still
// out of reach (the telephone form then dropped the key as well).
TEST_P(FormularioDeClientes, ChaveSemConfirmacaoSobreviveAoFormularioFechado) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    conexao().executar(QStringLiteral(
        "update Cliente set dsContrato = 'C-1', tpStatus = 1, nrVisitas = 2, cdTecnico = 52, "
        "dtInicio = '2023-01-15 00:00:00.000', dtFim = '2023-07-15 00:00:00.000' where cdPessoa = 101"));
    enum class Escrita { Cliente, Telefone, Chamados };
    const struct {
        const char* nome;
        Escrita escrita;
        bool repetidaForaDoAr;
        QString duvida;     // the first attempt's message
        QString gravada;    // the repeat's, once the form is open again
        const char* contagem;   // of what was stored: one customer, one telephone, two visits
        const char* esperado;
    } casos[] = {
        {"inclusão do cliente", Escrita::Cliente, false,
         QStringLiteral("Não foi possível confirmar se a inclusão do cliente PAULO NOVO foi gravada. Verifique a "
                        "conexão e tente novamente."),
         QStringLiteral("A inclusão do cliente PAULO NOVO (código 1235), que estava sem confirmação, foi gravada."),
         "Select Count(*) From Pessoa Where nmPessoa = 'PAULO NOVO'", "1"},
        {"inclusão do telefone", Escrita::Telefone, false,
         QStringLiteral("Não foi possível confirmar se a inclusão do telefone 21 5555-0000 foi gravada. Verifique a "
                        "conexão e tente novamente."),
         QStringLiteral("A inclusão do telefone 21 5555-0000, que estava sem confirmação, foi gravada."),
         "Select Count(*) From Telefone Where cdPessoa = 103 and nmTelefone = '21 5555-0000'", "1"},
        {"inclusão do telefone, repetida fora do ar", Escrita::Telefone, true,
         QStringLiteral("Não foi possível confirmar se a inclusão do telefone 21 5555-0000 foi gravada. Verifique a "
                        "conexão e tente novamente."),
         QStringLiteral("A inclusão do telefone 21 5555-0000, que estava sem confirmação, foi gravada."),
         "Select Count(*) From Telefone Where cdPessoa = 103 and nmTelefone = '21 5555-0000'", "1"},
        {"visitas do contrato", Escrita::Chamados, false,
         QStringLiteral("Não foi possível confirmar se a abertura dos chamados técnicos do cliente ANA MARIA foi "
                        "gravada. Verifique a conexão e tente novamente."),
         QStringLiteral("A abertura dos chamados técnicos do cliente ANA MARIA, que estava sem confirmação, foi "
                        "gravada."),
         "Select Count(*) From Chamado Where cdPessoa = 101", "2"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : {"delete from Pessoa where cdPessoa >= 1235", "delete from Cliente where cdPessoa >= 1235",
                                "delete from P_Fisica where cdPessoa >= 1235",
                                "delete from Endereco where cdPessoa >= 1235", "delete from Telefone",
                                "delete from Chamado", "delete from LogEventos", "delete from OperacaoCaixa"})
            conexao().executar(QString::fromLatin1(sql));
        roteiro->roteiro().mostradas.clear();
        roteiro->roteiro().responder = [](const ui::Mensagem& m) {
            if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
            // Only customer 101's visits; Yes to opening them over open calls.
            return m.texto.startsWith(QStringLiteral("Atenção! Existem")) ? ui::Resposta::Nao : ui::Resposta::Sim;
        };
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TContextoCadastroCliente ctx = contexto();
        ctx.contratos = true;
        ctx.hoje = [] { return QDate(2023, 1, 10); };
        // The write, driven as the operator does it on a form just opened;
        // the telephone form is opened by the register's button and closed.
        const auto escrever = [&](bool cortado) {
            TFrmCdCliente& f = abrirPeloProxy(caixa, ctx);
            switch (caso.escrita) {
            case Escrita::Cliente:
                f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
                clicar(f.BtnMdNovo);
                digitar(f.EdtNome, QStringLiteral("PAULO NOVO"));
                digitar(f.EdtEndereco, QStringLiteral("RUA NOVA"));
                f.CbxEstado->setCurrentIndex(f.CbxEstado->findText(QStringLiteral("SP")));
                f.CbxCidade->setCurrentIndex(f.CbxCidade->findText(QStringLiteral("CAMPINAS")));
                f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("MARIA VENDEDORA")));
                f.CbxTelefone->setEditText(QStringLiteral("19 4444-0000"));
                clicar(f.BtnMdSalvar);
                break;
            case Escrita::Telefone:
                mostrarCliente(QStringLiteral("103"));
                QTimer::singleShot(0, [&] {
                    auto* t = f.findChild<TFrmCdTelefone*>();
                    ASSERT_NE(t, nullptr);
                    QApplication::setActiveWindow(t);
                    t->PgCtrolMdCadastro->setCurrentWidget(t->TBSheetMdCadastroDados);
                    clicar(t->BtnMdNovo);
                    digitar(t->EdtTelefone, QStringLiteral("21 5555-0000"));
                    digitar(t->EdtTipo, QStringLiteral("FIXO"));
                        clicar(t->BtnMdSalvar);
                    if (cortado && caso.repetidaForaDoAr) {
                        // Saved again at once, the server still out of reach.
                        EXPECT_EQ(caixa.proxy->cortesFeitos(), 1);
                        clicar(t->BtnMdSalvar);
                    }
                    t->close();
                });
                clicar(f.SBtnTelefone);
                break;
            case Escrita::Chamados:
                mostrarCliente(QStringLiteral("101"));
                f.PgCtrolMdCadastro->setCurrentWidget(f.TbSheetContratos);
                clicar(f.Button1);
                break;
            }
            form.reset();
        };
        // The form closed after the doubt, then opened again for the repeat.
        caixa.cortando(COMMIT_CHEGOU_FORA_DO_AR, [&] { escrever(true); });
        escrever(false);
        const QStringList lidos = avisos();
        ASSERT_FALSE(lidos.isEmpty());
        EXPECT_EQ(lidos.first(), caso.duvida);
        EXPECT_EQ(lidos.last(), caso.gravada) << lidos.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(valor(QString::fromLatin1(caso.contagem)), QString::fromLatin1(caso.esperado));
        if (caso.escrita == Escrita::Cliente) {
            EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Telefone Where cdPessoa >= 1235")), QStringLiteral("1"));
            EXPECT_EQ(valor(QStringLiteral("Select Count(*) From LogEventos Where dsEvento = 'Cadastro de cliente'")),
                      QStringLiteral("1"));
        }
        // Settled: nothing waits for the next opening.
        EXPECT_TRUE(QDir(pastaDoCaixa.path()).entryList(QDir::Files).isEmpty())
            << QDir(pastaDoCaixa.path()).entryList(QDir::Files).join(QStringLiteral(", ")).toStdString();
    }
}

// The credit limit typed on a tie (x,xx5 on both signs, and values whose
// nearest double lies below the half) and left with Tab: the field shows it
// rounded on the typed digits, halves away from zero, and the save stores
// what the field shows (the field was rounded through the double nearest
// the text: 0,285 became 0,28, 1,005 became 1,00, 2,675 became 2,67).
TEST_P(FormularioDeClientes, LimiteEmEmpateArredondadoNoDigitado) {
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("101"));
    for (const empates::Caso& c : empates::CASOS) {
        if (c.casas != 2) continue;
        SCOPED_TRACE(c.valor);
        roteiro->roteiro().mostradas.clear();
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        digitar(f.EdtLimite, QString::fromLatin1(c.valor));
        QTest::keyClick(f.EdtLimite, Qt::Key_Tab);
        EXPECT_EQ(f.EdtLimite->text(), QString::fromLatin1(c.esperado));
        clicar(f.BtnMdSalvar);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Alteração ok!")});
        db::Query q(conexao());
        q.setSQL(QStringLiteral("Select dsLimCredito From Cliente Where cdPessoa = 101"));
        q.open();
        EXPECT_EQ(q.campo(0).asCurrency().formatar(2), QString::fromLatin1(c.esperado));
    }
}

// The save from the keyboard (Alt+S) with the keys still in an amount field
// (the limit, the cash and the instalment discounts, the commission): the
// field is not left, so its check never ran, and the save took a text that
// is no number for 0 («Alteração ok!», the limit of 1.500,00 stored as 0,00
// when "1.500,00" was typed, which the field holds as "1,500,00"; a discount
// of 5 as 0). Refused with the field's message, the form stays in
// the alteration with the text as typed, nothing stored; a number is stored
// rounded on its typed digits, as the field shows it when left.
TEST_P(FormularioDeClientes, ValorDigitadoSalvoPeloTecladoSemSairDoCampo) {
    struct Caso {
        const char* campo;
        const char* texto;
        const char* coluna;
        const char* gravado;   // null: refused, the column as it was
    };
    const Caso casos[] = {
        {"EdtLimite", "1.500,00", "Select dsLimCredito From Cliente Where cdPessoa = 101", nullptr},   // 1,500,00
        {"EdtLimite", "1,2,3", "Select dsLimCredito From Cliente Where cdPessoa = 101", nullptr},
        {"EdtLimite", ",", "Select dsLimCredito From Cliente Where cdPessoa = 101", nullptr},
        {"EdtDescVista", "5,,5", "Select vlDescVista From Cliente Where cdPessoa = 101", nullptr},
        {"EdtDescPrazo", "2..5", "Select vlDescPrazo From Cliente Where cdPessoa = 101", nullptr},
        {"EdtLimite", "1000,005", "Select dsLimCredito From Cliente Where cdPessoa = 101", "1000,01"},
        {"EdtLimite", "2,675", "Select dsLimCredito From Cliente Where cdPessoa = 101", "2,68"},
    };
    conexao().executar(QStringLiteral("update Cliente set dsLimCredito = 1500, vlDescVista = 5, vlDescPrazo = 3 "
                                      "where cdPessoa = 101"));
    const QString invalido = QStringLiteral("Valor inválido: digite um número, com a vírgula para os centavos.");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.campo) + " " + caso.texto);
        TFrmCdCliente& f = abrir();
        mostrarCliente(QStringLiteral("101"));
        const QString antes = valor(QString::fromLatin1(caso.coluna));
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        auto* campo = f.findChild<QLineEdit*>(QString::fromLatin1(caso.campo));
        ASSERT_NE(campo, nullptr);
        roteiro->roteiro().mostradas.clear();
        digitar(campo, QString::fromUtf8(caso.texto));
        const QString digitado = campo->text();   // the field takes a point for the comma
        QTest::keyClick(campo, Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !textos().isEmpty(); }, 5000));
        if (caso.gravado) {
            EXPECT_EQ(textos(), QStringList{QStringLiteral("Alteração ok!")});
            db::Query q(conexao());
            q.setSQL(QString::fromLatin1(caso.coluna));
            q.open();
            EXPECT_EQ(q.campo(0).asCurrency().formatar(2), QString::fromLatin1(caso.gravado));
        } else {
            EXPECT_EQ(textos(), QStringList{invalido});
            EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
            EXPECT_EQ(campo->text(), digitado);
            EXPECT_EQ(valor(QString::fromLatin1(caso.coluna)), antes);
        }
        form.reset();
    }
}

// The customer's seller written by another program with its role or its
// active mark in another case or with trailing blanks («Vendedor », 's'):
// the register compared them as typed, the seller was missing from the list,
// the customer showed no seller and the alteration was refused with
// «Selecione o vendedor!» (the operator had to give the customer another
// seller). The role and the mark compare as every code and flag does.
TEST_P(FormularioDeClientes, VendedorComCargoOuMarcaDeOutroPrograma) {
    const std::pair<const char*, const char*> casos[] = {
        {"Vendedor ", "S"}, {"vendedor", "s"}, {"VENDEDOR", "S "}, {"Atendente", "s "}};
    for (const auto& [cargo, ativo] : casos) {
        SCOPED_TRACE(std::string(cargo) + "|" + ativo);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update Cargo set nmCargo = :c where cdCargo = 1"));
        q.param(QStringLiteral("c"), QString::fromLatin1(cargo));
        q.execSQL();
        q.setSQL(QStringLiteral("update Pessoa set dsAtivo = :a where cdPessoa = 50"));
        q.param(QStringLiteral("a"), QString::fromLatin1(ativo));
        q.execSQL();
        TFrmCdCliente& f = abrir();
        mostrarCliente(QStringLiteral("101"));
        EXPECT_EQ(f.CbxVendedor->currentText(), QStringLiteral("MARIA VENDEDORA"));
        roteiro->roteiro().mostradas.clear();
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        EXPECT_EQ(f.CbxVendedor->currentText(), QStringLiteral("MARIA VENDEDORA"));
        clicar(f.BtnMdSalvar);
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Alteração ok!")});
        EXPECT_EQ(valor(QStringLiteral("Select cdPessoa_1 From Cliente Where cdPessoa = 101")), QStringLiteral("50"));
        form.reset();
    }
}

// The other fields checked on leaving, saved from the keyboard (Alt+S) with
// the keys still in them: a due day past the 30th or zero, a CEP short of a
// digit and a head office that is no customer were stored without a word
// («Alteração ok!»), the producer's registration with the comma and dash the
// field takes. Now the field is left as a Tab leaves it: refused with its
// message, nothing stored, or stored as leaving makes it.
TEST_P(FormularioDeClientes, CampoConferidoAoSairSalvoPeloTeclado) {
    struct Caso {
        const char* campo;
        int regraVencimento;   // -1: as stored
        const char* texto;
        const char* mensagem;  // null: stored
        const char* coluna;
        const char* gravado;   // when stored
    };
    const Caso casos[] = {
        {"EdtDias", 1, "31", "O dia do vencimento não pode ser \"ZERO\", nem maior do que o dia 30 de cada mês!",
         "Select nrDiaVenc From Cliente Where cdPessoa = 101", nullptr},
        {"EdtDias", 1, "0", "O dia do vencimento não pode ser \"ZERO\", nem maior do que o dia 30 de cada mês!",
         "Select nrDiaVenc From Cliente Where cdPessoa = 101", nullptr},
        {"EdtCep", -1, "0100100", "CEP inválido, favor preencher corretamente.",
         "Select dsCEP From Endereco Where cdPessoa = 101", nullptr},
        {"EdtCdMatriz", -1, "999", "Não existe cliente cadastrado com esse código!",
         "Select cdMatriz From Cliente Where cdPessoa = 101", nullptr},
        {"MskInscricao2", -1, "12.345-6", nullptr, "Select dsInscricaoEstadual From P_Fisica Where cdPessoa = 101",
         "123456"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.campo) + " " + caso.texto);
        TContextoCadastroCliente ctx = contexto();
        ctx.matrizDoCliente = true;
        TFrmCdCliente& f = abrir(ctx);
        mostrarCliente(QStringLiteral("101"));
        const QString antes = valor(QString::fromLatin1(caso.coluna));
        clicar(f.BtnMdAlterar);
        ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
        auto* campo = f.findChild<QLineEdit*>(QString::fromLatin1(caso.campo));
        ASSERT_NE(campo, nullptr);
        if (f.TabSheet1->isAncestorOf(campo)) f.PgCtrolMdCadastro->setCurrentWidget(f.TabSheet1);
        if (caso.regraVencimento >= 0) f.RgTpVencimento->setItemIndex(caso.regraVencimento);
        roteiro->roteiro().mostradas.clear();
        digitar(campo, QString::fromUtf8(caso.texto));
        const QString digitado = campo->text();
        QTest::keyClick(campo, Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !textos().isEmpty(); }, 5000));
        if (caso.mensagem) {
            EXPECT_EQ(textos(), QStringList{QString::fromUtf8(caso.mensagem)});
            EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
            EXPECT_EQ(valor(QString::fromLatin1(caso.coluna)), antes);
            EXPECT_TRUE(campo->hasFocus());
            // The CEP keeps what was typed; the head office is cleared, as on leaving.
            if (campo != f.EdtCdMatriz) {
                EXPECT_EQ(campo->text(), digitado);
            }
        } else {
            EXPECT_EQ(textos(), QStringList{QStringLiteral("Alteração ok!")});
            EXPECT_EQ(valor(QString::fromLatin1(caso.coluna)), QString::fromLatin1(caso.gravado));
        }
        form.reset();
    }
}

// The telephone form opened from the register with the server out of reach
// (the till's session ended, no new one taken): the operator is told, the
// register goes on (the failure was swallowed without a word).
TEST_P(FormularioDeClientes, TelefonesComOServidorForaDoArDito) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "o proxy da suíte é do PostgreSQL";
    CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
    ASSERT_TRUE(caixa.conexao);
    TFrmCdCliente& f = abrirPeloProxy(caixa, contexto());
    mostrarCliente(QStringLiteral("101"));
    ASSERT_TRUE(f.SBtnTelefone->isEnabled());
    caixa.proxy->recusarConexoes(true);
    db::Operacao sessao;
    ASSERT_TRUE(db::sessaoSemViagem(*caixa.conexao, sessao));
    conexao().executar(QStringLiteral("select pg_terminate_backend(%1)").arg(sessao.processo));
    roteiro->roteiro().mostradas.clear();
    EXPECT_NO_THROW(clicar(f.SBtnTelefone));
    EXPECT_EQ(f.findChild<TFrmCdTelefone*>(), nullptr);
    ASSERT_FALSE(textos().isEmpty());
    EXPECT_TRUE(textos().first().startsWith(QStringLiteral("Não foi possível abrir os telefones do cliente: ")))
        << textos().join(QStringLiteral(" | ")).toStdString();
    caixa.proxy->recusarConexoes(false);
}

// Records every show event of a telephone form, as the application sees it
// before the form does.
class ExibicoesDeTelefones : public QObject {
public:
    ExibicoesDeTelefones() { qApp->installEventFilter(this); }
    ~ExibicoesDeTelefones() override { qApp->removeEventFilter(this); }
    int vistas = 0;
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::Show && qobject_cast<TFrmCdTelefone*>(alvo)) ++vistas;
        return false;
    }
};

// The server refuses the telephone list as the form is opened from the
// register (both engines; the table out of reach): the list is read before
// the form is shown, so the failure is told and the form never shows
// (before, the read ran inside its show event and the error crossed Qt's
// event loop out of `exec()`). The register stays usable: with the server
// back the same button opens the form with customer 103's telephone.
TEST_P(FormularioDeClientes, TelefonesLidosAntesDeAbrirOFormulario) {
    conexao().executar(QStringLiteral("insert into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) "
                                      "values (900, 103, '21 1111-1111', '', 'FIXO')"));
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("103"));
    ASSERT_TRUE(f.SBtnTelefone->isEnabled());
    ExibicoesDeTelefones exibicoes;
    conexao().executar(QStringLiteral("alter table Telefone rename to Telefone_fora"));
    roteiro->roteiro().mostradas.clear();
    // Should the form open after all, it is closed so the test goes on.
    QTimer::singleShot(0, [&] {
        if (auto* t = f.findChild<TFrmCdTelefone*>()) t->reject();
    });
    EXPECT_NO_THROW(clicar(f.SBtnTelefone));
    conexao().executar(QStringLiteral("alter table Telefone_fora rename to Telefone"));
    EXPECT_EQ(exibicoes.vistas, 0) << "the form was shown with its list unread";
    EXPECT_EQ(f.findChild<TFrmCdTelefone*>(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_TRUE(avisos().first().startsWith(QStringLiteral("Não foi possível abrir os telefones do cliente: ")))
        << avisos().join(QStringLiteral(" | ")).toStdString();
    // The server back: the form opens with the telephone listed.
    QStringList listados;
    QTimer::singleShot(0, [&] {
        auto* t = f.findChild<TFrmCdTelefone*>();
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < t->ADOQryConsulta->rowCount(); ++i) listados << t->ADOQryConsulta->item(i, 0)->text();
        t->reject();
    });
    clicar(f.SBtnTelefone);
    EXPECT_EQ(listados, QStringList{QStringLiteral("21 1111-1111")});
    EXPECT_EQ(exibicoes.vistas, 1);
    EXPECT_EQ(f.CbxTelefone->currentText(), QStringLiteral("21 1111-1111"));
}

// The register shown again on the data tab (restored) reads the customer's
// telephones anew; with the server refusing them (both engines) the failure
// is told and the box keeps none of the telephones read before — nothing is
// thrown out of the show event into Qt's event loop.
TEST_P(FormularioDeClientes, RegistroMostradoDeNovoComErroDosTelefonesDito) {
    conexao().executar(QStringLiteral("insert into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) "
                                      "values (900, 103, '21 1111-1111', '12', 'FIXO')"));
    TFrmCdCliente& f = abrir();
    mostrarCliente(QStringLiteral("103"));
    ASSERT_EQ(f.CbxTelefone->currentText(), QStringLiteral("21 1111-1111"));
    f.hide();
    conexao().executar(QStringLiteral("alter table Telefone rename to Telefone_fora"));
    roteiro->roteiro().mostradas.clear();
    EXPECT_NO_THROW(f.show());
    conexao().executar(QStringLiteral("alter table Telefone_fora rename to Telefone"));
    EXPECT_EQ(avisos().size(), 1) << avisos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(f.CbxTelefone->count(), 0);
    EXPECT_EQ(f.EdtRamal->text(), QString());
    EXPECT_EQ(f.EdtTipoTel->text(), QString());
}

// The server out of reach while the operator browses the customers (the
// till's connection dropped, a new one refused): each move that reads the
// customer of the row tells why it could not, shows nothing of the customer
// before (no alteration can rest on it) and throws nothing out of the click
// (the exception went through Qt's event loop); with the server back, the
// next move reads the customer.
TEST_P(FormularioDeClientes, ServidorForaDoArAoNavegarDito) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "o proxy da suíte é do PostgreSQL";
    CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
    ASSERT_TRUE(caixa.conexao);
    TContextoCadastroCliente ctx = contexto();
    TFrmCdCliente& f = abrirPeloProxy(caixa, ctx);
    mostrarCliente(QStringLiteral("101"));
    ASSERT_EQ(f.EdtCodigo->text(), QStringLiteral("101"));
    // The till's session ended by the server, and no new one taken.
    caixa.proxy->recusarConexoes(true);
    db::Operacao sessao;
    ASSERT_TRUE(db::sessaoSemViagem(*caixa.conexao, sessao));
    conexao().executar(QStringLiteral("select pg_terminate_backend(%1)").arg(sessao.processo));
    const struct {
        const char* nome;
        std::function<void()> mover;
    } casos[] = {
        {"próximo", [&] { clicar(f.BtnMdProximo); }},
        {"anterior", [&] { clicar(f.BtnMdAnterior); }},
        {"último", [&] { clicar(f.BtnMdUltimo); }},
        {"primeiro", [&] { clicar(f.BtnMdPrimeiro); }},
        {"aba de dados",
         [&] {
             f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
             f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
         }},
        {"duplo clique na lista",
         [&] {
             f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
             const QModelIndex i = f.DBGrid1->model()->index(f.linhaAtual(), 1);
             const QPoint ponto = f.DBGrid1->visualRect(i).center();
             QTest::mousePress(f.DBGrid1->viewport(), Qt::LeftButton, {}, ponto);
             QTest::mouseRelease(f.DBGrid1->viewport(), Qt::LeftButton, {}, ponto);
             QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, ponto);
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
        roteiro->roteiro().mostradas.clear();
        EXPECT_NO_THROW(caso.mover());
        ASSERT_FALSE(textos().isEmpty());
        EXPECT_TRUE(textos().last().contains(QStringLiteral("conectar"))) << textos().last().toStdString();
        EXPECT_EQ(f.EdtCodigo->text(), QString());
        EXPECT_EQ(f.EdtNome->text(), QString());
    }
    // The buttons that read the sellers (and the next code) first: told,
    // nothing thrown out of the click; cancelled, the form browses again.
    for (QPushButton* b : {f.BtnMdAlterar, f.BtnMdCancelar, f.BtnMdNovo, f.BtnMdCancelar}) {
        SCOPED_TRACE(b->objectName().toStdString());
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
        roteiro->roteiro().mostradas.clear();
        EXPECT_NO_THROW(clicar(b));
        ASSERT_FALSE(textos().isEmpty());
        EXPECT_TRUE(textos().last().contains(QStringLiteral("conectar"))) << textos().last().toStdString();
    }
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
    caixa.proxy->recusarConexoes(false);
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    roteiro->roteiro().mostradas.clear();
    clicar(f.BtnMdProximo);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(f.EdtCodigo->text().isEmpty());
    form.reset();
}

// The customer of the next row unread (the server refusing a table of the
// customer while the register is open): the data tab is emptied, and so are
// the telephones of the customer shown before — the box's list kept CARLOS's
// 21 1111-1111 (and its extension and kind, when picked) under the blank
// customer, to be read as the new row's.
TEST_P(FormularioDeClientes, TelefonesDoClienteDeAntesNaoFicamQuandoONovoNaoELido) {
    conexao().executar(QStringLiteral("insert into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) "
                                      "values (900, 103, '21 1111-1111', '12', 'FIXO')"));
    TFrmCdCliente& f = abrir();
    const struct {
        const char* nome;
        std::function<void()> mover;
    } casos[] = {
        {"próximo", [&] { clicar(f.BtnMdProximo); }},
        {"anterior", [&] { clicar(f.BtnMdAnterior); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
        mostrarCliente(QStringLiteral("103"));
        ASSERT_EQ(f.EdtCodigo->text(), QStringLiteral("103"));
        ASSERT_EQ(f.CbxTelefone->count(), 1);
        ASSERT_EQ(f.EdtRamal->text(), QStringLiteral("12"));
        conexao().executar(QStringLiteral("alter table Endereco rename to Endereco_fora"));
        roteiro->roteiro().mostradas.clear();
        caso.mover();
        conexao().executar(QStringLiteral("alter table Endereco_fora rename to Endereco"));
        EXPECT_EQ(avisos().size(), 1) << textos().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(f.EdtCodigo->text(), QString());
        EXPECT_EQ(f.CbxTelefone->count(), 0);
        EXPECT_EQ(f.CbxTelefone->currentText(), QString());
        f.CbxTelefone->activated(0);
        EXPECT_EQ(f.EdtRamal->text(), QString());
        EXPECT_EQ(f.EdtTipoTel->text(), QString());
    }
}

// The same while a customer is being altered: choosing the state (which
// reads its cities) and leaving the parent company's code (which looks it
// up) with the server out of reach are told, nothing thrown out of the
// event; the alteration stays open.
TEST_P(FormularioDeClientes, ServidorForaDoArNaAlteracaoDito) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "o proxy da suíte é do PostgreSQL";
    CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
    ASSERT_TRUE(caixa.conexao);
    TContextoCadastroCliente ctx = contexto();
    ctx.matrizDoCliente = true;
    TFrmCdCliente& f = abrirPeloProxy(caixa, ctx);
    mostrarCliente(QStringLiteral("101"));
    clicar(f.BtnMdAlterar);
    ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
    caixa.proxy->recusarConexoes(true);
    db::Operacao sessao;
    ASSERT_TRUE(db::sessaoSemViagem(*caixa.conexao, sessao));
    conexao().executar(QStringLiteral("select pg_terminate_backend(%1)").arg(sessao.processo));
    const struct {
        const char* nome;
        std::function<void()> fazer;
    } casos[] = {
        {"estado", [&] { f.CbxEstado->setCurrentIndex((f.CbxEstado->currentIndex() + 1) % f.CbxEstado->count()); }},
        {"código da matriz",
         [&] {
             digitar(f.EdtCdMatriz, QStringLiteral("102"));
             QTest::keyClick(f.EdtCdMatriz, Qt::Key_Tab);
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        roteiro->roteiro().mostradas.clear();
        EXPECT_NO_THROW(caso.fazer());
        ASSERT_FALSE(textos().isEmpty());
        EXPECT_TRUE(textos().last().contains(QStringLiteral("conectar"))) << textos().last().toStdString();
        EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Alterar});
    }
    caixa.proxy->recusarConexoes(false);
    form.reset();
}

INSTANCIAR_EM_CADA_BANCO(FormularioDeClientes);

namespace {

// A company's CNPJ altered in a month whose NF-e already carry it: the
// warning, then Yes keeps the old CNPJ (the other changes saved), No saves
// the new one; without such an NF-e nothing is asked.
TEST_P(FormularioDeClientes, CnpjAlteradoNoMesDeUmaNFe) {
    conexao().executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (91, '55', 'C')"));
    struct Caso {
        const char* nome;
        bool nfeNoMes;
        ui::Resposta resposta;
        const char* cnpjGravado;
        bool avisou;
    };
    const Caso casos[] = {
        {"sem NF-e no mes", false, ui::Resposta::Sim, "11444777000161", false},
        {"NF-e no mes, Sim", true, ui::Resposta::Sim, "11222333000181", true},
        {"NF-e no mes, Nao", true, ui::Resposta::Nao, "11444777000161", true},
    };
    const QString aviso = QStringLiteral("Não é correto alteração do campo CNPJ porque o mesmo já está na EFD (SPED) "
                                         "deste mês.\r\nEsta alteração vai gerar um erro no EFD (SPED).Dica: Fazer "
                                         "um novo cadastro para este CNPJ, ou aguarde a virada do mês.");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("update P_Juridica set CGC = '11222333000181' where cdPessoa = 103"));
        conexao().executar(QStringLiteral("delete from Lancto where cdPessoa = 103"));
        if (c.nfeNoMes) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, cdTipo, dtEmissao) "
                                    "values ('555', 103, 'F', '55', 91, :D)"));
            q.param(QStringLiteral("D"), pegaDataHoraBanco(conexao()));
            q.execSQL();
        }
        roteiro.reset();   // one script at a time
        roteiro = std::make_unique<ui::RoteiroAtivo>();
        QStringList perguntas;
        roteiro->roteiro().responder = [&](const ui::Mensagem& m) {
            if (m.botoes != ui::Botoes::SimNao) return ui::Resposta::Ok;
            perguntas << m.texto;
            return c.resposta;
        };
        TFrmCdCliente& f = abrir();
        mostrarCliente(QStringLiteral("103"));
        clicar(f.BtnMdAlterar);
        f.CbxVendedor->setCurrentIndex(0);
        digitar(f.MskCgc, QStringLiteral("11444777000161"));
        digitar(f.EdtComplemento, QStringLiteral("LOJA 2"));
        clicar(f.BtnMdSalvar);
        EXPECT_EQ(textos().contains(aviso), c.avisou) << textos().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(perguntas.contains(QStringLiteral("Clique em Sim para salvar as alterações exceto CNPJ, e Não para "
                                                    "alterar inclusive o CNPJ")),
                  c.avisou);
        EXPECT_TRUE(textos().contains(QStringLiteral("Alteração ok!")));
        EXPECT_EQ(valor(QStringLiteral("Select CGC From P_Juridica Where cdPessoa = 103")),
                  QString::fromLatin1(c.cnpjGravado));
        EXPECT_EQ(f.MskCgc->text(), QString::fromLatin1(c.cnpjGravado));
        EXPECT_EQ(valor(QStringLiteral("Select dsComplemento From Endereco Where cdPessoa = 103")),
                  QStringLiteral("LOJA 2"));
        form.reset();
    }
}

// The profile's fields: the location caption of the installation that
// discounts receivables, the parent company, single invoice and no-boleto of
// the one that groups customers under a parent; none of them elsewhere.
TEST_P(FormularioDeClientes, CamposDeCadaPerfil) {
    struct Caso {
        const char* nome;
        bool descontoContasAReceber;
        bool matriz;
        const char* rotuloLocalizacao;
    };
    const Caso casos[] = {
        {"outro perfil", false, false, "Localização"},
        {"desconto no contas a receber", true, false, "Desc C Receber"},
        {"matriz do cliente", false, true, "Localização"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TContextoCadastroCliente ctx = contexto();
        ctx.descontoContasAReceber = c.descontoContasAReceber;
        ctx.matrizDoCliente = c.matriz;
        TFrmCdCliente& f = abrir(ctx);
        mostrarCliente(QStringLiteral("101"));
        EXPECT_EQ(f.Label15->text(), QString::fromUtf8(c.rotuloLocalizacao));
        for (QWidget* w : std::initializer_list<QWidget*>{f.EdtCdMatriz, f.LblMatriz, f.CbxFaturaUnica,
                                                          f.CbxNaoEmiteBoleto})
            EXPECT_EQ(w->isVisible(), c.matriz) << w->objectName().toStdString();
        form.reset();
    }
}

// The parent company must be a customer: an unknown code is refused and
// emptied when the field is left; a known one is kept and saved.
TEST_P(FormularioDeClientes, MatrizPrecisaSerCliente) {
    TContextoCadastroCliente ctx = contexto();
    ctx.matrizDoCliente = true;
    TFrmCdCliente& f = abrir(ctx);
    mostrarCliente(QStringLiteral("102"));
    clicar(f.BtnMdAlterar);
    f.CbxVendedor->setCurrentIndex(0);
    digitar(f.EdtCdMatriz, QStringLiteral("999"));
    QTest::keyClick(f.EdtCdMatriz, Qt::Key_Tab);
    EXPECT_EQ(textos().last(), QStringLiteral("Não existe cliente cadastrado com esse código!"));
    EXPECT_TRUE(f.EdtCdMatriz->text().isEmpty());
    EXPECT_TRUE(f.EdtCdMatriz->hasFocus());
    digitar(f.EdtCdMatriz, QStringLiteral("103"));
    const qsizetype mostradas = textos().size();
    QTest::keyClick(f.EdtCdMatriz, Qt::Key_Tab);
    EXPECT_EQ(textos().size(), mostradas);
    EXPECT_EQ(f.EdtCdMatriz->text(), QStringLiteral("103"));
    clicar(f.BtnMdSalvar);
    EXPECT_TRUE(textos().contains(QStringLiteral("Alteração ok!")));
    EXPECT_EQ(valor(QStringLiteral("Select cdMatriz From Cliente Where cdPessoa = 102")), QStringLiteral("103"));
}

// The reports tab of the contracts installation: the equipment, the period
// (today to today) and which date it applies to; entering it allows
// "&Imprimir", which only tells where the customers are printed. F1 answers
// that no help is installed.
TEST_P(FormularioDeClientes, AbaRelatoriosEAjuda) {
    TContextoCadastroCliente ctx = contexto();
    ctx.contratos = true;
    ctx.hoje = [] { return QDate(2023, 1, 10); };
    TFrmCdCliente& f = abrir(ctx);
    const int aba = f.PgCtrolMdCadastro->indexOf(f.TbSheetRelatorio);
    ASSERT_GE(aba, 0);
    EXPECT_TRUE(f.PgCtrolMdCadastro->isTabVisible(aba));
    EXPECT_EQ(f.PgCtrolMdCadastro->tabText(aba), QStringLiteral("Relatórios"));
    EXPECT_EQ(f.dtInicio->date(), QDate(2023, 1, 10));
    EXPECT_EQ(f.dtFim->date(), QDate(2023, 1, 10));
    EXPECT_EQ(f.RadioGroup2->title(), QStringLiteral("Periodo"));
    ASSERT_EQ(f.RadioGroup2->quantidade(), 2);
    EXPECT_EQ(f.RadioGroup2->botao(0)->text(), QStringLiteral("Inicial"));
    EXPECT_EQ(f.RadioGroup2->botao(1)->text(), QStringLiteral("Final"));
    EXPECT_EQ(f.RadioGroup1->quantidade(), 7);

    mostrarCliente(QStringLiteral("101"));
    EXPECT_FALSE(f.BtnMdImprimir->isEnabled());
    f.PgCtrolMdCadastro->setCurrentWidget(f.TbSheetRelatorio);
    EXPECT_TRUE(f.BtnMdImprimir->isEnabled());
    EXPECT_TRUE(f.ComboBox2->hasFocus());
    clicar(f.BtnMdImprimir);
    EXPECT_EQ(textos().last(), QStringLiteral("Impressão dos clientes só é permitido no dulm."));

    QTest::keyClick(f.ComboBox2, Qt::Key_F1);
    EXPECT_EQ(textos().last(), QStringLiteral("Rotina não disponível nesta versão."));

    // Elsewhere the tab is not there.
    form.reset();
    TFrmCdCliente& outro = abrir();
    EXPECT_FALSE(outro.PgCtrolMdCadastro->isTabVisible(outro.PgCtrolMdCadastro->indexOf(outro.TbSheetRelatorio)));
}

} // namespace

} // namespace arquivo_FrmCdClienteTest
