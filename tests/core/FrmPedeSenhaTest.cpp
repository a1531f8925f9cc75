#include "tests/core/FrmPedeSenhaTeste.h"

#include "platform/Excecao.h"
#include "platform/ini/ArquivoIni.h"
#include "tests/fixtures/DiscoCheio.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringEncoder>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmPedeSenhaTest {

// --- the form and its fields ---------------------------------------------------------------

class LoginFormulario : public TesteDeLogin {};

TEST_P(LoginFormulario, CriacaoListaUsuariosEDesabilitaATelaDeVenda) {
    TFrmPedeSenha* f = abrirLogin();
    EXPECT_EQ(FrmPedeSenha, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Login de Acesso (Emissor 1.0)"));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->size(), QSize(622, 363));
    // The version of the build, as on the splash and the sale screen's title.
    EXPECT_EQ(f->Label16->text(), QStringLiteral("Versão " KELV_VERSAO));
    EXPECT_EQ(f->LblNomeCliente->text(), QStringLiteral("KELV DEMONSTRACAO LTDA"));
    ASSERT_EQ(f->editUsuario->count(), 2);
    EXPECT_EQ(f->editUsuario->itemText(0), QStringLiteral("CAIXA"));
    EXPECT_EQ(f->editUsuario->itemText(1), QStringLiteral("GERENTE"));
    EXPECT_EQ(f->EditSenha->maxLength(), 6);
    EXPECT_EQ(f->EditSenha->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(f->BitBtn1->isVisible());
    EXPECT_FALSE(f->BitBtn2->isVisible());
    EXPECT_FALSE(Principal->isEnabled());
    EXPECT_EQ(f->tentativas(), 0);

    // A seventh character does not go in; typed names come out upper case.
    QTest::keyClicks(f->EditSenha, QStringLiteral("1234567"));
    EXPECT_EQ(f->EditSenha->text(), QStringLiteral("123456"));
    QTest::keyClicks(f->editUsuario->lineEdit(), QStringLiteral("gerente"));
    EXPECT_EQ(f->editUsuario->currentText(), QStringLiteral("GERENTE"));
}

TEST_P(LoginFormulario, CamposVaziosNaoIniciamOTurno) {
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QString(), QStringLiteral("123"));
    entrar(f, QStringLiteral("CAIXA"), QString());
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Selecione o usuário!"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
    EXPECT_EQ(roteiro.mostradas()[1].texto, QStringLiteral("Digite a senha!"));
    // The shift start did not run: no attempt was counted.
    EXPECT_EQ(f->tentativas(), 0);
    EXPECT_FALSE(f->turnoIniciado());
}

TEST_P(LoginFormulario, EscCancelaEOProgramaTermina) {
    TFrmPedeSenha* f = abrirLogin();
    QSignalSpy rejeitado(f, &QDialog::rejected);
    QTest::keyClick(f->EditSenha, Qt::Key_Escape);
    EXPECT_EQ(rejeitado.count(), 1);
    EXPECT_FALSE(f->turnoIniciado());
}

// --- logging in -----------------------------------------------------------------------------

class LoginAcesso : public TesteDeLogin {};

TEST_P(LoginAcesso, SenhaCertaIniciaOTurnoEFechaOFormulario) {
    TFrmPedeSenha* f = abrirLogin();
    QSignalSpy aceito(f, &QDialog::accepted);
    entrar(f, QStringLiteral("caixa"), QStringLiteral("123"));

    EXPECT_EQ(aceito.count(), 1);
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(encerramentos, 0);
    const TTurno& turno = Principal->turno;
    EXPECT_EQ(turno.codigoOperador, QStringLiteral("5"));
    EXPECT_EQ(Principal->nomeUsuarioLogado, QStringLiteral("CAIXA"));
    EXPECT_EQ(turno.dataServidor, hoje());
    EXPECT_EQ(turno.permissoes.quantidade(), 8);
    EXPECT_TRUE(turno.permissoes.possuiPermissao(QStringLiteral("22"), QStringLiteral("V")));
    EXPECT_TRUE(Principal->usuarioPossuiPermissaoDescontoAteOLimite);
    EXPECT_EQ(Principal->nomeDoAplicativo, QStringLiteral("KELV100"));
    // The configuration row and what the shift start derives from it.
    EXPECT_EQ(Principal->nomeFantasiaEmitente, QStringLiteral("KELV DEMONSTRACAO LTDA"));
    EXPECT_EQ(Principal->cUF, QStringLiteral("35"));
    EXPECT_EQ(turno.autorizadorNFCe, QStringLiteral("SP"));
    EXPECT_EQ(turno.idTokenCSC, QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(Principal->aliquotaInterna_ICMS, 18);
    EXPECT_EQ(Principal->numeroDoCaixaECF, QStringLiteral("07"));
    EXPECT_EQ(Principal->vTurno, QStringLiteral("1"));
    // The sale screen is enabled, on its sale tab, with the status bar filled.
    EXPECT_TRUE(Principal->isEnabled());
    EXPECT_EQ(Principal->pgcNFC->currentIndex(), 0);
    EXPECT_EQ(Principal->statStbPrincipal->texto(0), QStringLiteral("CAIXA | Cx. 07 | Turno 1 | N"));
    EXPECT_EQ(Principal->statStbPrincipal->texto(2), QStringLiteral("KELV DEMONSTRACAO LTDA"));
    // No opening today yet: the opening is offered (and declined by default).
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Deseja digitar um valor para abertura de caixa?")});
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")), QStringLiteral("0"));

    // The form frees itself; the global goes with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmPedeSenha, nullptr);
}

TEST_P(LoginAcesso, ExecResponde_AceitoQuandoOTurnoComeca) {
    // A user with code 22 alone: the discount flag of an earlier login goes.
    executar(QStringLiteral("INSERT INTO Senha (dsNome, dsSenha, cdPessoa) VALUES ('BALCAO', :s, 123456)"),
             {{"s", codificarSenha(QStringLiteral("4321"), QStringLiteral("C"))}});
    executar(QStringLiteral("INSERT INTO Permissao (dsNome, nrTag, dsVisualizar) VALUES ('BALCAO', '22', 'X')"));
    Principal->usuarioPossuiPermissaoDescontoAteOLimite = true;

    TFrmPedeSenha* f = abrirLogin();
    f->hide();
    QTimer::singleShot(0, f, [f] { entrar(f, QStringLiteral("balcao"), QStringLiteral("4321")); });
    EXPECT_EQ(f->exec(), QDialog::Accepted);
    // The person code whole: cut to five characters it was another person's.
    EXPECT_EQ(Principal->turno.codigoOperador, QStringLiteral("123456"));
    EXPECT_EQ(Principal->nomeUsuarioLogado, QStringLiteral("BALCAO"));
    EXPECT_FALSE(Principal->usuarioPossuiPermissaoDescontoAteOLimite);
}

// An operator whose person code has six digits (a shop whose people passed
// 99999) finds his own shift: his opening of today on this till is not
// asked again, and the shift goes on under his code, not under 12345.
TEST_P(LoginAcesso, CodigoDePessoaDeSeisDigitosAchaOProprioTurno) {
    executar(QStringLiteral("INSERT INTO Senha (dsNome, dsSenha, cdPessoa) VALUES ('BALCAO', :s, 123456)"),
             {{"s", codificarSenha(QStringLiteral("4321"), QStringLiteral("C"))}});
    executar(QStringLiteral("INSERT INTO Permissao (dsNome, nrTag, dsVisualizar) VALUES ('BALCAO', '22', 'X')"));
    const QDate data = QDate::fromString(hoje(), QStringLiteral("dd/MM/yyyy"));
    executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "VALUES (7, :d, 123456, 1, 'A')"),
             {{"d", data}});
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("BALCAO"), QStringLiteral("4321"));
    ASSERT_TRUE(f->turnoIniciado()) << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(Principal->turno.codigoOperador, QStringLiteral("123456"));
    EXPECT_EQ(textos(), QStringList());
    EXPECT_EQ(Principal->vTurno, QStringLiteral("1"));
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")), QStringLiteral("1"));
}

// A user whose person code the back-office program left empty (NULL) or
// zero: his shift could never be found again (every shift is looked up by
// the operator's code), so each login would ask the opening anew and every
// row would go under no one. The login refuses him before anything is
// written, and says why.
TEST_P(LoginAcesso, UsuarioSemCodigoDePessoaRecusadoSemGravarNada) {
    const struct {
        const char* nome;
        QVariant cdPessoa;
    } casos[] = {{"SEMCODIGO", QVariant()}, {"CODIGOZERO", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("INSERT INTO Senha (dsNome, dsSenha, cdPessoa) VALUES (:n, :s, :p)"),
                 {{"n", QString::fromUtf8(c.nome)},
                  {"s", codificarSenha(QStringLiteral("4321"), QStringLiteral("C"))},
                  {"p", c.cdPessoa}});
        executar(QStringLiteral("INSERT INTO Permissao (dsNome, nrTag, dsVisualizar) VALUES (:n, '22', 'X')"),
                 {{"n", QString::fromUtf8(c.nome)}});
        roteiro.roteiro().mostradas.clear();
        const QString aberturas = texto(QStringLiteral("select COUNT(*) from AbreCupom"));
        const QString linhasDeCaixa = texto(QStringLiteral("select COUNT(*) from Caixa"));
        TFrmPedeSenha* f = abrirLogin();
        entrar(f, QString::fromUtf8(c.nome), QStringLiteral("4321"));
        EXPECT_FALSE(f->turnoIniciado());
        EXPECT_EQ(textos(), QStringList{QStringLiteral("O usuário %1 não tem o código de pessoa no cadastro de "
                                                       "senhas; o turno não começa sem ele. Peça à retaguarda que "
                                                       "complete o cadastro.")
                                            .arg(QString::fromUtf8(c.nome))});
        EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")), aberturas);
        EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from Caixa")), linhasDeCaixa);
    }
}

TEST_P(LoginAcesso, TresSenhasErradasEncerramOPrograma) {
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("999"));
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("321"));
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(f->tentativas(), 2);
    // The password is selected for the next try.
    EXPECT_EQ(f->EditSenha->selectedText(), QStringLiteral("321"));
    entrar(f, QStringLiteral("GERENTE"), QStringLiteral("123"));

    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Acesso negado."), QStringLiteral("Acesso negado."),
                                     QStringLiteral("Você expirou a quantidade de tentativas.")}));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(roteiro.mostradas()[2].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(encerramentos, 1);
    EXPECT_TRUE(f->programaEncerrado());
    EXPECT_FALSE(f->turnoIniciado());
    EXPECT_FALSE(Principal->isEnabled());
    EXPECT_TRUE(Principal->turno.codigoOperador.isEmpty());
}

TEST_P(LoginAcesso, EnterComoTabNaoTiraOFocoDaSenhaRecusada) {
    TFrmPedeSenha* f = abrirLogin();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f)) GTEST_SKIP() << "a janela não ficou ativa nesta plataforma";
    ProcessaMsg();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("999"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->EditSenha->hasFocus());
    EXPECT_EQ(f->EditSenha->selectedText(), QStringLiteral("999"));
}

TEST_P(LoginAcesso, SenhaCertaDepoisDeDuasErradasEntra) {
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("1"));
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("12"));
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(encerramentos, 0);
}

// The user's look-up fails (the database cannot answer it): the error is
// shown and the attempt does not count, as no password was refused; the
// operator still has his three tries.
TEST_P(LoginAcesso, FalhaAoConsultarOUsuarioNaoContaTentativa) {
    TFrmPedeSenha* f = abrirLogin();
    executar(QStringLiteral("ALTER TABLE Senha RENAME TO SenhaFora"));
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_EQ(f->tentativas(), 0);
    executar(QStringLiteral("ALTER TABLE SenhaFora RENAME TO Senha"));
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("999"));
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("321"));
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(f->tentativas(), 2);
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(encerramentos, 0);
}

TEST_P(LoginAcesso, SemQuorvelIniATentativaTerminaENaoConta) {
    QFile::remove(pastaInstalacao + QStringLiteral("/Quorvel.ini"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Arquivo quorvel.ini não encontrado."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Error"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_EQ(f->tentativas(), 0);
    EXPECT_FALSE(f->turnoIniciado());
    EXPECT_TRUE(Principal->turno.codigoOperador.isEmpty());

    // Found again under another case of its name: the next Enter goes through.
    escreverQuorvel("[caixa]\nnumero=2\n");
    QFile::rename(pastaInstalacao + QStringLiteral("/Quorvel.ini"), pastaInstalacao + QStringLiteral("/QUORVEL.INI"));
    QTest::keyClick(f->EditSenha, Qt::Key_Return);
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(Principal->numeroDoCaixaECF, QStringLiteral("02"));
}

// A till number the installer mistyped («2a») was till 01: this till's
// shift and sales went into till 1's rows. The login stops with the file's
// key named, before any row is written, and goes through once it is mended.
TEST_P(LoginAcesso, NumeroDoCaixaQueNaoEhNumeroParaOLoginSemGravar) {
    escreverQuorvel("[CAIXA]\nnumero=2a\n[IMP_FISCAL]\nflag=n\n");
    const QString antes = texto(QStringLiteral("select COUNT(*) from AbreCupom"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("O número do caixa no Quorvel.ini ([CAIXA] numero) é \"2a\", que não é um número "
                             "inteiro. Escreva nessa chave o número deste caixa, só com algarismos (por exemplo, "
                             "numero=2)."));
    EXPECT_FALSE(f->turnoIniciado());
    EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")), antes);
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom where cd_Caixa = 1")), QStringLiteral("0"));

    escreverQuorvel("[CAIXA]\nnumero=2\n[IMP_FISCAL]\nflag=n\n");
    QTest::keyClick(f->EditSenha, Qt::Key_Return);
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(Principal->numeroDoCaixaECF, QStringLiteral("02"));
}

// The printer's model «1O» (10 with a letter O) was model 1, the Epson
// commands sent to another maker's printer; the NF integrator and the
// printer's time-out the same way. The login stops with the key named before
// any row is written, and goes through once the file is mended.
TEST_P(LoginAcesso, NumeroDoQuorvelQueNaoEhNumeroParaOLoginSemGravar) {
    const struct {
        const char* errado;
        const char* mensagem;
    } casos[] = {
        {"[PosPrinter_KELV]\nModelo=1O\n", "O valor de [PosPrinter_KELV] Modelo no Quorvel.ini é \"1O\""},
        {"[dllIntegracaoNF]\nintegrador=2a\n", "O valor de [dllIntegracaoNF] integrador no Quorvel.ini é \"2a\""},
        {"[IMP_KELV]\nTempoLimite=1,5\n", "O valor de [IMP_KELV] TempoLimite no Quorvel.ini é \"1,5\""},
    };
    TFrmPedeSenha* f = abrirLogin();
    const QString antes = texto(QStringLiteral("select COUNT(*) from AbreCupom"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.errado);
        roteiro.roteiro().mostradas.clear();
        escreverQuorvel(QByteArray("[CAIXA]\nnumero=2\n[IMP_FISCAL]\nflag=n\n") + c.errado);
        entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto,
                  QString::fromUtf8(c.mensagem) +
                      QStringLiteral(", que não é um número inteiro. Corrija essa chave, só com algarismos."));
        EXPECT_FALSE(f->turnoIniciado());
        EXPECT_FALSE(f->isHidden());
        EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")), antes);
    }
    escreverQuorvel("[CAIXA]\nnumero=2\n[IMP_FISCAL]\nflag=n\n[PosPrinter_KELV]\nModelo=10\n");
    QTest::keyClick(f->EditSenha, Qt::Key_Return);
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(Principal->driveSpooler, 10);
}

// The NFC-e's CSC identifier «1a» and an NF-e environment 5 were taken
// (into the QR code; as production by one sender and as unknown by another).
// The login stops with the key or the column named, before any row is
// written, and goes through once it is mended.
TEST_P(LoginAcesso, CSCOuAmbienteDaNFeDesconhecidoParaOLoginSemGravar) {
    const struct {
        const char* quorvel;
        const char* configuracao;
        const char* mensagem;
    } casos[] = {
        {"[numeroTokenCertificado]\nnumeroToken=1a\n", "update Configuracao set Campo_17 = 2 where cdConfiguracao = 1",
         "O identificador do CSC no Quorvel.ini ([numeroTokenCertificado] numeroToken) é \"1a\", que não é um "
         "número de 1 a 999999. Escreva nessa chave o identificador do CSC da NFC-e, só com algarismos (por "
         "exemplo, numeroToken=000001)."},
        {"[numeroTokenCertificado]\nnumeroToken=2\n", "update Configuracao set Campo_17 = 5 where cdConfiguracao = 1",
         "O ambiente da NF-e na configuração da empresa (coluna Campo_17 da tabela Configuracao) é 5, que não é um "
         "ambiente conhecido: use 1 (produção), 2 (homologação), 3 (contingência SVC-AN) ou 4 (contingência em "
         "formulário de segurança). Corrija a configuração antes de iniciar o caixa."},
    };
    TFrmPedeSenha* f = abrirLogin();
    const QString antes = texto(QStringLiteral("select COUNT(*) from AbreCupom"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        roteiro.roteiro().mostradas.clear();
        escreverQuorvel(QByteArray("[CAIXA]\nnumero=2\n[IMP_FISCAL]\nflag=n\n") + c.quorvel);
        executar(QString::fromUtf8(c.configuracao));
        entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(f->turnoIniciado());
        EXPECT_FALSE(f->isHidden());
        EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")), antes);
    }
    escreverQuorvel("[CAIXA]\nnumero=2\n[IMP_FISCAL]\nflag=n\n[numeroTokenCertificado]\nnumeroToken=2\n");
    executar(QStringLiteral("update Configuracao set Campo_17 = 2 where cdConfiguracao = 1"));
    QTest::keyClick(f->EditSenha, Qt::Key_Return);
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(Principal->turno.idTokenCSC, QStringLiteral("000002"));
    EXPECT_EQ(Principal->turno.ambienteNFe, 2);
}

TEST_P(LoginAcesso, UsuarioSemCodigo22NaoEntra) {
    executar(QStringLiteral("INSERT INTO Senha (dsNome, dsSenha, cdPessoa) VALUES ('ESTAGIO', :s, 9)"),
             {{"s", codificarSenha(QStringLiteral("777"), QStringLiteral("C"))}});
    executar(QStringLiteral("INSERT INTO Permissao (dsNome, nrTag, dsVisualizar) VALUES ('ESTAGIO', '11', 'X')"));
    // Code 22 without the view flag does not do either.
    executar(QStringLiteral("INSERT INTO Permissao (dsNome, nrTag, dsIncluir) VALUES ('ESTAGIO', '22', 'X')"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("ESTAGIO"), QStringLiteral("777"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Acesso Negado!")});
    EXPECT_EQ(f->tentativas(), 1);
    EXPECT_FALSE(f->turnoIniciado());
    EXPECT_FALSE(Principal->isEnabled());
    EXPECT_TRUE(Principal->turno.codigoOperador.isEmpty());
    EXPECT_EQ(f->EditSenha->selectedText(), QStringLiteral("777"));
}

TEST_P(LoginAcesso, ExcecaoDeUmPassoEMostradaEOFormularioFica) {
    // A municipality code that does not begin with two digits.
    executar(QStringLiteral("UPDATE Configuracao SET Codigo_Municipio = 'X1234' WHERE cdConfiguracao = 1"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("'X1' não é um valor inteiro válido"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_FALSE(f->turnoIniciado());
    EXPECT_FALSE(f->isHidden());
}

// --- the form's own routines ------------------------------------------------------------

class LoginRotinas : public TesteDeLogin {};

TEST_P(LoginRotinas, NumeroDoCaixa) {
    TFrmPedeSenha* f = abrirLogin();
    const struct {
        const char* numero;
        const char* esperado;
    } casos[] = {{"7", "07"}, {"123", "123"}, {"03", "03"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        escreverQuorvel(QByteArray("[CAIXA]\nnumero=") + c.numero + "\n");
        EXPECT_EQ(f->obterNumeroCaixa(), QString::fromLatin1(c.esperado));
    }

    // Empty: the next free till number, written back.
    executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "VALUES (4, :d, 5, 1, 'F')"),
             {{"d", QDate(2024, 5, 10)}});
    escreverQuorvel("[OUTRA]\nchave=1\n[CAIXA]\nnumero=\n");
    EXPECT_EQ(f->obterNumeroCaixa(), QStringLiteral("05"));
    QFile ini(pastaInstalacao + QStringLiteral("/Quorvel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[OUTRA]\r\nchave=1\r\n[CAIXA]\r\nnumero=05\r\n"));

    // The number is kept by a reserved row of that till: the next new till,
    // before either opened a shift, gets the next one.
    escreverQuorvel("[CAIXA]\nnumero=\n");
    EXPECT_EQ(f->obterNumeroCaixa(), QStringLiteral("06"));
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom where dsStatus = 'R' and cdPessoa is null and "
                                   "dtCaixa is null and cd_Caixa in (5, 6)")),
              QStringLiteral("2"));
}

// Quorvel.ini kept in UTF-16 by the Windows profile functions: the till's
// number is the one written (it read as empty, and the till took the next
// free number and wrote it back into the file in another encoding).
TEST_P(LoginRotinas, NumeroDoCaixaNumQuorvelEmUtf16) {
    TFrmPedeSenha* f = abrirLogin();
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray bytes = utf16.encode(QStringLiteral("[CAIXA]\r\nnumero=3\r\n"));
    {
        QFile ini(pastaInstalacao + QStringLiteral("/Quorvel.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(bytes);
    }
    EXPECT_EQ(f->obterNumeroCaixa(), QStringLiteral("03"));
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom where dsStatus = 'R'")), QStringLiteral("0"));
    QFile ini(pastaInstalacao + QStringLiteral("/Quorvel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), bytes);
}

// Quorvel.ini that cannot take the till's number: each login stops with the
// file's error and reserves no number, however often it is tried; once the
// file can be written the till gets the next number, with no gap.
TEST_P(LoginRotinas, QuorvelQueNaoPodeSerGravadoNaoReservaNumero) {
    executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "VALUES (4, :d, 5, 1, 'F')"),
             {{"d", QDate(2024, 5, 10)}});
    const QString quorvel = pastaInstalacao + QStringLiteral("/Quorvel.ini");
    const struct {
        const char* nome;
        std::function<void()> estragar, consertar;
    } casos[] = {
        {"uma pasta no lugar do arquivo",
         [&] {
             QFile::remove(quorvel);
             ASSERT_TRUE(QDir().mkdir(quorvel));
         },
         [&] { ASSERT_TRUE(QDir().rmdir(quorvel)); }},
        {"a pasta da instalação sumiu",
         [&] { definirPastaInstalacao(raiz.path() + QStringLiteral("/sumiu/kelv")); },
         [&] { definirPastaInstalacao(pastaInstalacao); }},
    };
    TFrmPedeSenha* f = abrirLogin();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreverQuorvel("[CAIXA]\nnumero=\n");
        c.estragar();
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            try {
                f->obterNumeroCaixa();
                ADD_FAILURE() << "o número foi dado sem ser gravado";
            } catch (const Excecao& e) {
                EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível"))) << e.what();
            }
        }
        EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom where dsStatus = 'R'")), QStringLiteral("0"));
        c.consertar();
    }
    escreverQuorvel("[CAIXA]\nnumero=\n");
    EXPECT_EQ(f->obterNumeroCaixa(), QStringLiteral("05"));
    EXPECT_EQ(ArquivoIni::lerTexto(quorvel, QStringLiteral("CAIXA"), QStringLiteral("numero")), QStringLiteral("05"));
}

TEST_P(LoginRotinas, AutorizadorDaNFePeloCodigoDoEstado) {
    const struct {
        const char* uf;
        const char* autorizador;
    } casos[] = {{"28", "SVRS"}, {"11", "SVRS"}, {"53", "SVRS"}, {"21", "SVAN"}, {"29", "BA3"}, {"35", "SP"},
                 {"43", "RS"},   {"52", "GO"},   {"13", "AM"},   {"45", ""},     {"00", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(TFrmPedeSenha::retornarAutorizadorNFe(QString::fromLatin1(c.uf)), QString::fromLatin1(c.autorizador))
            << c.uf;
    EXPECT_THROW(TFrmPedeSenha::retornarAutorizadorNFe(QStringLiteral("ab")), Excecao);
}

TEST_P(LoginRotinas, AliquotasInternasDoEstado) {
    TFrmPedeSenha* f = abrirLogin();
    Principal->vEstado = QStringLiteral("ba");
    f->carregarAliquotasInternas();
    EXPECT_DOUBLE_EQ(Principal->aliquotaInterna_ICMS, 20.5);
    Principal->vEstado = QStringLiteral("XX");
    f->carregarAliquotasInternas();
    EXPECT_DOUBLE_EQ(Principal->aliquotaInterna_ICMS, 0);
}

// --- the instance guard of the form ------------------------------------------------------

class LoginGuardaDeInstancias : public TesteDeLogin {
protected:
    void SetUp() override {
        TesteDeLogin::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Principal->bloqueioDulm = true;
    }
    QString iniDasInstancias() const { return raiz.path() + QStringLiteral("/pai/KELV100.ini"); }
    QString banco(int slot) const {
        return ArquivoIni::lerTexto(iniDasInstancias(), QStringLiteral("BANCO_EM_USO_%1").arg(slot),
                                    QStringLiteral("nome"));
    }
};

TEST_P(LoginGuardaDeInstancias, PrimeiraCopiaRegistraOBanco) {
    ArquivoIni::gravarTexto(iniDasInstancias(), QStringLiteral("BANCO_EM_USO_2"), QStringLiteral("nome"),
                            QStringLiteral("ANTIGO"));
    TFrmPedeSenha* f = abrirLogin();
    EXPECT_EQ(encerramentos, 0);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_FALSE(banco(1).isEmpty());
    EXPECT_TRUE(banco(2).isEmpty());
    EXPECT_FALSE(f->programaEncerrado());
    EXPECT_FALSE(Principal->isEnabled());
}

TEST_P(LoginGuardaDeInstancias, SegundaCopiaNoMesmoBancoERecusada) {
    abrirLogin();
    TFrmPedeSenha* segunda = abrirLogin();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Já existe um KELV100 aberto nessa maquina para esta base de dados.")});
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(encerramentos, 1);
    EXPECT_TRUE(segunda->programaEncerrado());
    // The refused copy gave its slot back.
    EXPECT_EQ(registros.back()->slot(), 0);
}

TEST_P(LoginGuardaDeInstancias, TerceiraCopiaERecusadaQualquerQueSejaOBanco) {
    TInstanciaPrograma* outra = novoRegistro();
    ASSERT_EQ(outra->contarInstanciasAbertas(), 0);
    outra->registrarBancoEmUso(0, QStringLiteral("OUTRO_BANCO"));
    TInstanciaPrograma* mais = novoRegistro();
    ASSERT_EQ(mais->contarInstanciasAbertas(), 1);
    mais->registrarBancoEmUso(1, QStringLiteral("MAIS_UM"));

    abrirLogin();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não é possível abrir mais de dois KELV100 na mesma máquina.")});
    EXPECT_EQ(encerramentos, 1);
    EXPECT_EQ(banco(1), QStringLiteral("OUTRO_BANCO"));
    EXPECT_EQ(banco(2), QStringLiteral("MAIS_UM"));
}

TEST_P(LoginGuardaDeInstancias, OutraCopiaEmOutroBancoDeixaEntrar) {
    TInstanciaPrograma* outra = novoRegistro();
    ASSERT_EQ(outra->contarInstanciasAbertas(), 0);
    outra->registrarBancoEmUso(0, QStringLiteral("OUTRO_BANCO"));
    TFrmPedeSenha* f = abrirLogin();
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(banco(1), QStringLiteral("OUTRO_BANCO"));
    EXPECT_FALSE(banco(2).isEmpty());
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    EXPECT_TRUE(f->turnoIniciado());
}

TEST_P(LoginGuardaDeInstancias, OutraCopiaSemKelv100IniNaoDeixaEntrar) {
    TInstanciaPrograma* outra = novoRegistro();
    ASSERT_EQ(outra->contarInstanciasAbertas(), 0);
    abrirLogin();
    EXPECT_EQ(textos(), QStringList{QStringLiteral(
                            "Não foi possível identificar a base de dados do KELV100 que já está em execução. "
                            "Feche todas as instâncias do aplicativo e tente novamente.")});
    EXPECT_EQ(encerramentos, 1);
}

// The first copy takes its slot while the register cannot be written (the
// disk full): KELV100.ini still names, in that slot, the database of a copy
// that has ended. The first copy runs (a register that is not written does
// not stop it), and a second copy cannot take that old name for the first
// copy's database: it is refused as when the file is missing, on the same
// database and on another one alike.
TEST_P(LoginGuardaDeInstancias, RegistroQueNaoSeGravaNaoDeixaOutraCopiaEntrarNoEscuro) {
    ArquivoIni::gravarTexto(iniDasInstancias(), QStringLiteral("BANCO_EM_USO_1"), QStringLiteral("nome"),
                            QStringLiteral("BANCO_QUE_JA_FECHOU"));
    TInstanciaPrograma* primeira = novoRegistro();
    {
        DiscoCheio cheio;
        abrirLogin(primeira);
    }
    ASSERT_EQ(encerramentos, 0);
    ASSERT_EQ(primeira->slot(), 1);
    ASSERT_EQ(banco(1), QStringLiteral("BANCO_QUE_JA_FECHOU"));
    roteiro.roteiro().mostradas.clear();

    TFrmPedeSenha* segunda = abrirLogin();
    EXPECT_EQ(textos(), QStringList{QStringLiteral(
                            "Não foi possível identificar a base de dados do KELV100 que já está em execução. "
                            "Feche todas as instâncias do aplicativo e tente novamente.")});
    EXPECT_EQ(encerramentos, 1);
    EXPECT_TRUE(segunda->programaEncerrado());
    EXPECT_EQ(registros.back()->slot(), 0);
    EXPECT_EQ(banco(2), QString());

    // Once the first copy ends, its slot and its unwritten name go with it.
    primeira->liberar();
    roteiro.roteiro().mostradas.clear();
    encerramentos = 0;
    TFrmPedeSenha* depois = abrirLogin();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(encerramentos, 0);
    EXPECT_FALSE(depois->programaEncerrado());
}

// A read of the form's creation that fails (the company's name, the list of
// users: a column renamed by another program, a server that did not answer)
// is told, and the guard of running copies and the disabled sale screen
// still follow it: a second copy on the same database is refused, a first
// one registers its database.
TEST_P(LoginGuardaDeInstancias, FalhaAoLerOFormularioNaoPulaAGuarda) {
    struct Caso {
        const char* nome;
        const char* estrago;
        const char* desfaz;
        const char* etapa;
    } casos[] = {
        {"nome da empresa", "alter table Configuracao rename column nmEmpresa to nmEmpresaX",
         "alter table Configuracao rename column nmEmpresaX to nmEmpresa", "ler o nome da empresa: "},
        {"lista de usuários", "alter table Senha rename column dsNome to dsNomeX",
         "alter table Senha rename column dsNomeX to dsNome", "ler a lista de usuários: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first copy, on a database that answers.
        TInstanciaPrograma* primeira = novoRegistro();
        TFrmPedeSenha* f1 = abrirLogin(primeira);
        ASSERT_EQ(encerramentos, 0);
        ASSERT_NE(primeira->slot(), 0);
        Principal->setEnabled(true);
        modulo().conexao().executar(QString::fromUtf8(c.estrago));

        // The second copy on the same database.
        TFrmPedeSenha* f2 = abrirLogin();
        const QStringList t = textos();
        ASSERT_EQ(t.size(), 2) << t.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(t[0].startsWith(QStringLiteral("Não foi possível completar esta etapa da abertura do sistema:\r- ") +
                                    QString::fromUtf8(c.etapa)))
            << t[0].toStdString();
        EXPECT_EQ(t[1], QStringLiteral("Já existe um KELV100 aberto nessa maquina para esta base de dados."));
        EXPECT_EQ(encerramentos, 1);
        EXPECT_TRUE(f2->programaEncerrado());
        EXPECT_EQ(registros.back()->slot(), 0);

        // Alone, the copy registers its database and disables the sale screen.
        delete f1;
        delete f2;
        formularios.clear();
        registros.clear();
        ASSERT_TRUE(QFile::remove(iniDasInstancias()));
        roteiro.roteiro().mostradas.clear();
        encerramentos = 0;
        Principal->setEnabled(true);
        TInstanciaPrograma* sozinha = novoRegistro();
        abrirLogin(sozinha);
        EXPECT_EQ(textos().size(), 1);
        EXPECT_EQ(encerramentos, 0);
        EXPECT_NE(sozinha->slot(), 0);
        EXPECT_FALSE(banco(1).isEmpty());
        EXPECT_FALSE(Principal->isEnabled());

        modulo().conexao().executar(QString::fromUtf8(c.desfaz));
        for (auto& form : formularios) delete form.data();
        formularios.clear();
        registros.clear();
        QFile::remove(iniDasInstancias());
        roteiro.roteiro().mostradas.clear();
        encerramentos = 0;
    }
}

INSTANCIAR_EM_CADA_BANCO(LoginFormulario);
INSTANCIAR_EM_CADA_BANCO(LoginAcesso);
INSTANCIAR_EM_CADA_BANCO(LoginRotinas);
INSTANCIAR_EM_CADA_BANCO(LoginGuardaDeInstancias);

} // namespace arquivo_FrmPedeSenhaTest
