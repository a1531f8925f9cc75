#pragma once
// The login form on the demo database: a sale screen standing as Principal,
// an installation folder of its own (with Quorvel.ini) below a parent folder
// of its own, an instance register per simulated copy, and the end routine
// replaced so that "the program ends" is recorded instead.

#include "core/DataModulo.h"
#include "startup/FrmPedeSenha.h"
#include "core/InstanciaPrograma.h"
#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceBalanca.h"
#include "payment/CaixaOperacoes.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>


class TesteDeLogin : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        definirConfiguracaoSenha(TConfiguracaoSenha{});
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pastaInstalacao = raiz.path() + QStringLiteral("/pai/kelv");
        ASSERT_TRUE(QDir().mkpath(pastaInstalacao));
        definirPastaInstalacao(pastaInstalacao);
        // The program runs in its installation folder (the scale's trace
        // file and the logo file are taken from the current folder).
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pastaInstalacao);
        escreverQuorvel("[CAIXA]\nnumero=7\n[IMP_FISCAL]\nflag=n\n");
        encerramentoAnterior = definirEncerramentoPrograma([this] { ++encerramentos; });
        principalAnterior = Principal;
        tela = std::make_unique<TPrincipal>();
        Principal = tela.get();
        // The scale as the start-up installs it.
        instalarBalancaPdv(*tela->PdvBAL, *tela);
    }

    void TearDown() override {
        for (auto& f : formularios) delete f.data();
        formularios.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Principal = principalAnterior;
        instalarBalanca(nullptr);
        tela.reset();
        registros.clear();
        definirEncerramentoPrograma(std::move(encerramentoAnterior));
        definirPastaInstalacao(QString());
        if (!pastaAnterior.isEmpty()) QDir::setCurrent(pastaAnterior);
        TesteEmModulo::TearDown();
        redefinirConfiguracaoSenha();
        NaoProcessaMsg();
        QCoreApplication::processEvents();
    }

    // Quorvel.ini of the installation folder, CRLF as the maker's tools leave it.
    void escreverQuorvel(const QByteArray& conteudo) {
        QFile f(pastaInstalacao + QStringLiteral("/Quorvel.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(conteudo).replace("\n", "\r\n"));
    }

    // A new register of running copies (one per simulated copy).
    TInstanciaPrograma* novoRegistro() {
        registros.push_back(std::make_unique<TInstanciaPrograma>(pastaInstalacao));
        return registros.back().get();
    }

    // Creates and shows the login form as the start-up does.
    TFrmPedeSenha* abrirLogin(TInstanciaPrograma* registro = nullptr) {
        auto* f = new TFrmPedeSenha(registro ? registro : novoRegistro(), nullptr);
        formularios.push_back(f);
        f->show();
        return f;
    }

    // Types the user and the password into the fields and presses Enter.
    static void entrar(TFrmPedeSenha* f, const QString& usuario, const QString& senha) {
        f->editUsuario->lineEdit()->clear();
        QTest::keyClicks(f->editUsuario->lineEdit(), usuario);
        f->EditSenha->clear();
        QTest::keyClicks(f->EditSenha, senha);
        QTest::keyClick(f->EditSenha, Qt::Key_Return);
    }

    // The texts the boxes showed.
    QStringList textos() const {
        QStringList r;
        for (const ui::Mensagem& m : roteiro.mostradas()) r << m.texto;
        return r;
    }

    QString texto(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.campo(0).asString();
    }

    // The business date as the server gives it.
    QString hoje() {
        db::Query q(modulo().conexao());
        q.setSQL(modulo().conexao().dialeto().sqlDataServidor());
        q.open();
        return q.campo(QStringLiteral("Data")).asString().trimmed();
    }

    ui::RoteiroAtivo roteiro;
    QTemporaryDir raiz;
    QString pastaInstalacao;
    QString pastaAnterior;
    int encerramentos = 0;
    TEncerramentoPrograma encerramentoAnterior;
    TPrincipal* principalAnterior = nullptr;
    std::unique_ptr<TPrincipal> tela;
    std::vector<std::unique_ptr<TInstanciaPrograma>> registros;
    std::vector<QPointer<TFrmPedeSenha>> formularios;
};
