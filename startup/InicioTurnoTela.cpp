// The shift start of the login form (Enter in the password field): the
// settings read into the sale screen, the till opened, the screen shown.

#include "startup/FrmPedeSenha.h"

#include "core/InicioTurno.h"
#include "core/ComparacaoCodigos.h"
#include "core/Configuracoes.h"
#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/Permissoes.h"
#include "core/PerfilInstalacao.h"
#include "core/RestauracaoVenda.h"
#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceBalanca.h"
#include "devices/NEGBalanca.h"
#include "devices/NEGPdvNFe.h"
#include "payment/CaixaOperacoes.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "sale/screen/FrmPrincipal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTime>
#include <QtDebug>

// --- the shift start ---------------------------------------------------------------------

void TFrmPedeSenha::BitBtn1Click() {
    TPrincipal& p = *Principal;
    TTurno& turno = p.turno;
    db::Conexao& conexao = DModulo->Conexao;

    p.nomeDoAplicativo = QStringLiteral("KELV100");

    const QString quorvel = caminhoNaInstalacao(QStringLiteral("quorvel.ini"));
    if (!QFileInfo(quorvel).isFile()) {
        ui::mostrar({QStringLiteral("Arquivo quorvel.ini não encontrado."), QStringLiteral("Error"), ui::Icone::Erro,
                     ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        return;
    }

    mostrarStatus(QStringLiteral("Aguarde... Verificando configurações de inicialização!"));
    turno.permissoes.esvaziar();

    ArquivoIni ini(quorvel);
    ini.carregar();
    lerQuorvelIni(ini, p, turno);

    // Scale test: the port is configured, opened and closed.
    if (!p.marcaBalanca.isEmpty()) {
        if (p.velocidadePortaBalanca.isEmpty()) {
            p.velocidadePortaBalanca = velocidadePadraoBalanca(p.marcaBalanca);
            if (p.velocidadePortaBalanca.isEmpty())
                ui::mostrar({QStringLiteral("Tag VELOCIDADE_PORTA_BALANCA ausente ou em branco no quorvel.ini"),
                             QStringLiteral("Atenção"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok},
                            this);
        }
        if (p.marcaBalanca.toUpper().startsWith(QStringLiteral("TOLEDO")) && p.portaBalanca.size() == 1) {
            p.marcaBalanca = QStringLiteral("TOLEDO");
            p.portaBalanca = QStringLiteral("COM") + p.portaBalanca;
        }
        // Without a speed the scale cannot be configured: the login goes on
        // without the test (the key is reported above) instead of failing on
        // every attempt.
        if (!p.velocidadePortaBalanca.isEmpty()) balanca().configurarETestar();
    }

    mostrarStatus(QStringLiteral("Aguarde... Verificando o acesso do usuário!"));

    const QString usuario = editUsuario->currentText();
    const QString senhaCodificada = codificarSenha(EditSenha->text(), QStringLiteral("C")).left(TAMANHO_SENHA_CODIFICADA);
    if (EditSenha->text().isEmpty() || usuario.isEmpty()) {
        mostrarStatus(QString());
        ui::informacao(QStringLiteral("Acesso Negado!"));
        focarSenha();
        return;
    }

    const TPermissoesDoUsuario acesso = lerPermissoesDoUsuario(conexao, usuario, senhaCodificada);
    // An attempt counts once the database has answered it: a look-up that
    // failed refused no password.
    ++tentativas_;
    if (!acesso.encontrado) {
        mostrarStatus(QString());
        if (tentativas_ >= 3) {
            ui::mostrar({QStringLiteral("Você expirou a quantidade de tentativas."), QStringLiteral("Aviso"),
                         ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok},
                        this);
            encerrarPrograma();
            return;
        }
        ui::mostrar({QStringLiteral("Acesso negado."), QStringLiteral("Aviso"), ui::Icone::Informacao, ui::Botoes::Ok,
                     ui::Resposta::Ok},
                    this);
        focarSenha();
        return;
    }

    // The permission table, in the server's order, at most 800 rows.
    p.usuarioPossuiPermissaoDescontoAteOLimite = false;
    turno.permissoes.carregar(acesso.linhas);
    for (int i = 0; i < turno.permissoes.quantidade(); ++i)
        if (mesmoCodigo(turno.permissoes.linha(i).nrTag, permissao::DESCONTO_DENTRO_DO_LIMITE))
            p.usuarioPossuiPermissaoDescontoAteOLimite = true;

    if (verificarAcesso(turno.permissoes, permissao::USAR_PROGRAMA, QStringLiteral("V")) == u"N") {
        mostrarStatus(QString());
        ProcessaMsg();
        focarSenha();
        return;
    }

    // The whole person code: every row of the shift takes it as a number, and
    // a code cut to five characters is another person's (123456 as 12345).
    // Without one (NULL or 0 in Senha) the shift is looked up and written
    // under no one: refused before anything is written.
    bool temCodigo = false;
    const qlonglong cdPessoa = acesso.cdPessoa.trimmed().toLongLong(&temCodigo);
    if (!temCodigo || cdPessoa <= 0) {
        mostrarStatus(QString());
        ui::mostrar({QStringLiteral("O usuário %1 não tem o código de pessoa no cadastro de senhas; o turno não começa "
                                    "sem ele. Peça à retaguarda que complete o cadastro.")
                         .arg(usuario.trimmed().toUpper()),
                     QStringLiteral("Aviso"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        focarSenha();
        return;
    }
    turno.codigoOperador = acesso.cdPessoa.trimmed();
    p.nomeUsuarioLogado = cortar(usuario.toUpper(), 12);

    {
        db::Query q(conexao);
        q.setSQL(conexao.dialeto().sqlDataServidor());
        q.open();
        turno.dataServidor =
            converterDataServidor(q.campo(QStringLiteral("Data")).asString().trimmed()).toString(QStringLiteral("dd/MM/yyyy"));
    }

    // Row 1 of Configuracao.
    lerConfiguracao(conexao, p, turno);
    if (turno.idTokenCSC.isEmpty()) turno.idTokenCSC = QStringLiteral("000001");
    configurarCSCNoComponenteNFe(turno.idTokenCSC, turno.tokenCSC);
    turno.autorizadorNFCe = retornarAutorizadorNFe(p.cUF);
    turno.caminhoXMLCatraca = caminhoXMLDaCatraca();

    concluirInicioTurno();
}

void TFrmPedeSenha::concluirInicioTurno() {
    TPrincipal& p = *Principal;
    TTurno& turno = p.turno;
    db::Conexao& conexao = DModulo->Conexao;

    // Receipt-printer test (with the drawer flag); "SPOOLER" becomes "ELGINI9".
    TNEGPdvNFe::prepararImpressoraNoLogin(p, turno, *p.PdvPosPrinter, p.isECF,
                                          [this](const QString& texto) { mostrarStatus(texto); });

    // One installation profile is handled as another.
    if (p.vEmpresa.toUpper() == u"QUILB") p.vEmpresa = QStringLiteral("BREXU");
    p.perfil = carregarPerfilInstalacao(p.vEmpresa, p.CNPJ_Emitente);

    p.numeroDoCaixaECF = obterNumeroCaixa();
    // A partial closing stored whose summary never came out (the program
    // stopped before printing it) is printed now, before the next shift.
    imprimirFechamentoPendente(conexao, p.impressaoComprovantes(), p.numeroDoCaixaECF.toInt());

    // The shift is read before anything is written: a shift that does not
    // fit its one character ends the attempt here.
    const QDate hoje = converterDataServidor(turno.dataServidor).date();
    // A shift opened yesterday and never closed goes on: its date is the
    // business date until it is closed.
    if (const std::optional<QDate> vespera =
            dataDoTurnoDaVespera(conexao, p.numeroDoCaixaECF, hoje, turno.codigoOperador))
        turno.dataServidor = vespera->toString(QStringLiteral("dd/MM/yyyy"));
    const TSituacaoTurno situacao = lerSituacaoTurno(conexao, p.numeroDoCaixaECF,
                                                     converterDataServidor(turno.dataServidor).date(),
                                                     turno.codigoOperador);
    if (situacao.limiteDeTurnosAtingido()) {
        mostrarStatus(QString());
        ui::mostrar({QStringLiteral("Limite de turnos do dia atingido para este operador."), QStringLiteral("Aviso"),
                     ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        focarSenha();
        return;
    }

    p.setEnabled(true);
    if (p.usarLoteValidade) {
        p.chkLoteValidade->setEnabled(true);
        p.chkLoteValidade->setChecked(true);
    }

    carregarAliquotasInternas();

    mostrarStatus(QStringLiteral("Aguarde... Verificando promoção dos produtos!"));
    QString avisoPromocoes = atualizarPromocoes(conexao, hoje);
    if (!avisoPromocoes.isEmpty()) {
        // Rolled back; the shift goes on with the promotions as they were.
        avisoPromocoes.prepend(QStringLiteral("Promoções não atualizadas: "));
        qWarning().noquote() << avisoPromocoes;
        p.registroDeEventos.SalvarLogEventos(cortar(avisoPromocoes, 50), hoje.startOfDay(),
                                             db::lerHoraDoServidor(conexao), QString(),
                                             QStringLiteral("KELV100"), Currency(), textoParaInteiro(turno.codigoOperador),
                                             QStringLiteral("8"), true, true);
    }

    mostrarStatus(QStringLiteral("Aguarde... Verificando status da abertura do caixa!"));
    p.vTurno = situacao.vTurno;

    if (ofereceAberturaCaixa(situacao)) {
        // An opening the last run left unsettled is settled before the
        // question: not stored, it is said so and the one typed now is
        // stored; stored, this till's shift row was read above and no
        // opening is asked. A failure here is told by the restore below.
        try {
            terminarOperacaoDeCaixaPendente();
        } catch (const std::exception&) {
        }
        if (usaSequenciaPainel(p.CNPJ_Emitente, emissoresSequenciaPainel()))
            reiniciarSequenciaPainelSeNecessario(conexao);

        if (ui::mostrar({QStringLiteral("Deseja digitar um valor para abertura de caixa?"), QStringLiteral("Informação"),
                         ui::Icone::Nenhum, ui::Botoes::SimNao, ui::Resposta::Nao},
                        this) == ui::Resposta::Sim) {
            // Asked again while the amount is negative; a cancel opens with 0.
            Currency valor;
            do {
                QString digitado = QStringLiteral("0,00");
                valor = ui::pedirTexto(QStringLiteral("Abertura de caixa"),
                                       QStringLiteral("Digite um valor maior ou igual a 0 (zero), para fundo de caixa R$"),
                                       digitado, this)
                            ? valorDaAberturaDigitado(digitado)
                            : Currency();
            } while (valor < Currency());
            // Stored with its receipt as a step after the commit (a stop
            // before it prints is finished at the next start); a store that
            // failed has said why and stored nothing.
            const std::unique_ptr<TCaixaOperacoes> abertura = operacoesDoCaixa(p);
            abertura->imprimeAbertura = true;
            abertura->salvarSupSangAberturaCaixa(CAIXA_ABERTURA, valor, QString(), QString(), 0);
        }
    }

    p.statStbPrincipal->setTexto(0, editUsuario->currentText() + QStringLiteral(" | Cx. ") + p.numeroDoCaixaECF +
                                        QStringLiteral(" | Turno ") + p.vTurno + QStringLiteral(" | ") +
                                        turno.flagImpFiscal);
    p.statStbPrincipal->setTexto(2, p.nomeFantasiaEmitente);
    if (!avisoPromocoes.isEmpty()) p.statStbPrincipal->setTexto(1, avisoPromocoes);

    p.setEnabled(true);
    p.atribuirLogoMarca();
    p.pgcNFC->setCurrentIndex(0);
    p.edtCodigoC->setFocus();

    try {
        restaurarVendaInacabada();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
    mostrarStatus(QString());
    turnoIniciado_ = true;
    accept();
}
