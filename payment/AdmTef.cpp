#include "payment/AdmTef.h"

#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/EscritaEmDuvida.h"
#include "core/PassosDepoisDoCommit.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "payment/ClassesPagamento.h"
#include "payment/EsperaTef.h"
#include "payment/TefArquivos.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString INTPOS_001 = QStringLiteral("IntPos.001");
const QString INTPOS_STS = QStringLiteral("IntPos.STS");

void atencao(const QString& texto) {
    QCoreApplication::processEvents();
    ui::aviso(texto);
}

}  // namespace

namespace {

// "a recarga de R$ 15,00 (lançamento 42)"
QString aRecarga(Currency valor, const QString& numero) {
    return QStringLiteral("a recarga de R$ ") + valor.formatar(2) + QStringLiteral(" (lançamento ") + numero +
           QLatin1Char(')');
}

// The values that name the top-up's transaction to the TEF client.
struct TTransacaoAdm {
    QString identificacao, documento, rede, nsu, finalizacao;
};

// The CNF or NCN of the transaction.
QStringList linhasDaConfirmacao(bool confirmar, const TTransacaoAdm& t) {
    const QString sem = QStringLiteral(" ");
    return {confirmar ? QStringLiteral("000-000 = CNF") : QStringLiteral("000-000 = NCN"),
            QStringLiteral("001-000 = ") + removerTexto(t.identificacao, sem),
            QStringLiteral("002-000 = ") + removerTexto(t.documento, sem),
            QStringLiteral("010-000 = ") + removerTexto(t.rede, sem),
            QStringLiteral("012-000 = ") + removerTexto(t.nsu, sem),
            QStringLiteral("027-000 = ") + removerTexto(t.finalizacao, sem),
            QStringLiteral("999-999 = 0")};
}

void passo(const TContextoAdmTef& ctx, const QString& nome) {
    if (ctx.antesDoPasso) ctx.antesDoPasso(nome);
}

// The top-up kept beside the till from before its COMMIT until the client
// takes its CNF.
struct TRecargaPendente {
    QString arquivo;
    TEscritaPendente escrita;

    Currency valor() const {
        return Currency::deTexto(escrita.dados.value(QStringLiteral("valor")).toString()).value_or(Currency());
    }
    QString numero() const { return escrita.dados.value(QStringLiteral("numero")).toString(); }
    bool marcado(const char* nome) const { return escrita.dados.value(QLatin1String(nome)).toBool(); }
    TTransacaoAdm transacao() const {
        const QJsonObject& d = escrita.dados;
        return {d.value(QStringLiteral("identificacao")).toString(), d.value(QStringLiteral("documento")).toString(),
                d.value(QStringLiteral("rede")).toString(), d.value(QStringLiteral("nsu")).toString(),
                d.value(QStringLiteral("finalizacao")).toString()};
    }
    // Written again with `nome` set; a failure goes to the log (the look-up
    // still tells whether it is stored).
    void marcar(const char* nome) {
        escrita.dados.insert(QLatin1String(nome), true);
        static_cast<void>(guardarPendencia(arquivo, escrita));
    }
};

QString arquivoDaRecarga(const TContextoAdmTef& ctx) {
    return arquivoDePendencia(ctx.pastaDoCaixa, nomeArquivoRecargaPendente());
}

void gravarRecarga(db::Conexao& c, Currency valor, const TContextoAdmTef& ctx, TRecargaPendente& pendente,
                   QString& numero) {
    db::prepararOperacao(c);
    db::Query q(c);
    db::Transacao transacao(c);
    db::registrarOperacao(c, pendente.escrita.operacao);
    numero = QString::number(proximoDoContador(q, QStringLiteral("nrPedidos")));
    q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = COALESCE(nrPedidos, 0) + 1 where cdCodigo = 1"));
    q.execSQL();
    q.setSQL(QStringLiteral(
        "Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, nrParcelas, vlValor, dsUf, cdTipo, "
        "vlDesconto, vlAcrescimo) Values (:N_LANCTO, :OPERADOR, 'F', :DATA, 1, :VALOR, 'SE', 6, 0, 0)"));
    q.param(QStringLiteral("N_LANCTO"), numero);
    q.param(QStringLiteral("OPERADOR"), ctx.operador);
    q.param(QStringLiteral("DATA"), ctx.dataNegocio);
    q.param(QStringLiteral("VALOR"), valor);
    q.execSQL();
    q.setSQL(QStringLiteral(
        "Insert Into Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, vlValor, "
        "dsDeb_Cred, dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) Values (:N_LANCTO, :OPERADOR1, :AGORA, 'F', "
        ":OPERADOR, :DATA, :VALOR, 'C', 'Dinheiro', 'Recarga Telefone', 'F', :TURNO, :CAIXA)"));
    q.param(QStringLiteral("N_LANCTO"), numero);
    q.param(QStringLiteral("OPERADOR1"), ctx.operador);
    q.param(QStringLiteral("AGORA"), pegaDataHoraBanco(c));
    q.param(QStringLiteral("OPERADOR"), ctx.operador);
    q.param(QStringLiteral("DATA"), ctx.dataNegocio);
    q.param(QStringLiteral("VALOR"), valor);
    q.param(QStringLiteral("TURNO"), ctx.turno);
    q.param(QStringLiteral("CAIXA"), ctx.caixa);
    q.execSQL();
    // Kept before the COMMIT: a stop after it leaves the top-up to be
    // confirmed by the next start; one that cannot be kept is not stored.
    pendente.escrita.dados.insert(QStringLiteral("numero"), numero);
    if (!guardarPendencia(pendente.arquivo, pendente.escrita))
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo ") + nomeArquivoRecargaPendente() +
                      QStringLiteral(" na pasta do caixa."));
    passo(ctx, QStringLiteral("antes:commit"));
    confirmarEscrita(transacao);
}

// Records the top-up; true when stored, with its file kept (`pendente`)
// until the CNF goes. False (the file gone, the operator told why) when not
// stored or not known stored: the client is then told NCN.
bool registrarRecarga(Currency valor, const TContextoAdmTef& ctx, const TTransacaoAdm& t, TRecargaPendente& pendente) {
    const QString titulo = QStringLiteral("Erro ao salvar a Recarga");
    db::Conexao& c = *ctx.conexao;
    // The top-up is confirmed to the client only when its record is stored:
    // a COMMIT whose answer is lost is settled by the operation's key, never
    // guessed.
    pendente.arquivo = arquivoDaRecarga(ctx);
    pendente.escrita.operacao = db::novaOperacao(QStringLiteral("RECARGA"), ctx.caixa);
    QJsonObject& d = pendente.escrita.dados;
    d.insert(QStringLiteral("valor"), valor.formatar(4));
    d.insert(QStringLiteral("identificacao"), t.identificacao);
    d.insert(QStringLiteral("documento"), t.documento);
    d.insert(QStringLiteral("rede"), t.rede);
    d.insert(QStringLiteral("nsu"), t.nsu);
    d.insert(QStringLiteral("finalizacao"), t.finalizacao);
    QString numero;
    try {
        gravarRecarga(c, valor, ctx, pendente, numero);
        pendente.marcar("confirmada");
        return true;
    } catch (const ErroCommitEmDuvida&) {
        const db::SituacaoOperacao s = consultarEscrita(c, pendente.escrita.operacao, db::prazoDaConsulta(c));
        if (s == db::SituacaoOperacao::Gravada) {
            pendente.marcar("confirmada");
            return true;
        }
        apagarPendencia(pendente.arquivo);
        if (s == db::SituacaoOperacao::NaoGravada) {
            ui::erro(mensagemEscritaNaoGravada(aRecarga(valor, numero), QStringLiteral("foi gravada"),
                                               QStringLiteral("A recarga foi desfeita no TEF."), MomentoDaEscrita::CommitSemResposta),
                     titulo);
            return false;
        }
        // Undone at the client; the record may stand, and the operator is
        // told which one.
        ui::erro(QStringLiteral("Não foi possível confirmar se ") + aRecarga(valor, numero) +
                     QStringLiteral(" foi gravada: a conexão com o banco de dados caiu antes da resposta. A recarga foi "
                                    "desfeita no TEF e o comprovante não foi impresso. Se o lançamento %1 (Recarga "
                                    "Telefone) estiver no caixa, ele não foi pago: estorne-o.")
                         .arg(numero),
                 titulo);
        return false;
    } catch (const std::exception& e) {
        apagarPendencia(pendente.arquivo);
        ui::erro(QStringLiteral("Motivo: ") + mensagemDe(e), titulo);
        return false;
    }
}

// Whether the response folder still holds the reply of the transaction
// `identificacao` (to print its voucher, or to remove it once confirmed).
bool respostaDaTransacao(const QString& vPathResp, const QString& identificacao) {
    const QString caminho = tef::arquivo(vPathResp, INTPOS_001);
    if (!QFileInfo::exists(caminho) || identificacao.isEmpty()) return false;
    try {
        for (const QString& l : tef::lerLinhas(caminho))
            if (const std::optional<tef::CampoTef> c = tef::lerCampo(l); c && c->numero == 1)
                return tef::semAspas(c->valor.left(10)) == identificacao;
    } catch (const Excecao&) {
    }
    return false;
}

// "A recarga de R$ 15,00 (lançamento 42) foi gravada, mas o módulo TEF não
// tomou a confirmação dela: ..."
QString mensagemCnfNaoTomado(const QString& oQue) {
    return oQue.left(1).toUpper() + oQue.mid(1) +
           QStringLiteral(" foi gravada, mas o módulo TEF não tomou a confirmação dela: a confirmação fica no caixa e "
                          "vai ao TEF antes de qualquer nova transação.");
}

}  // namespace

QString nomeArquivoRecargaPendente() { return QStringLiteral("RecargaTef.pendente"); }

bool retomarRecargaPendente(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx,
                            QString* motivoDaEspera) {
    TRecargaPendente p;
    p.arquivo = arquivoDaRecarga(ctx);
    std::optional<TEscritaPendente> lida = lerPendencia(p.arquivo);
    if (!lida) return true;
    p.escrita = *lida;
    const QString titulo = QStringLiteral("Recarga de celular");
    const QString oQue = aRecarga(p.valor(), p.numero());
    const TTransacaoAdm t = p.transacao();
    // What keeps new requests back goes to the caller's message when it has one.
    const auto dizer = [motivoDaEspera](const QString& texto) {
        if (motivoDaEspera) *motivoDaEspera = texto;
        else atencao(texto);
    };
    bool gravada = p.marcado("confirmada");
    if (!gravada) {
        if (!ctx.conexao) return false;
        switch (consultarEscrita(*ctx.conexao, p.escrita.operacao, db::prazoDaConsulta(*ctx.conexao))) {
        case db::SituacaoOperacao::Gravada: gravada = true; break;
        case db::SituacaoOperacao::NaoGravada: break;
        case db::SituacaoOperacao::EmDuvida:
            dizer(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")) +
                  QStringLiteral(" Ela ainda não foi confirmada no TEF, e nenhuma nova transação é enviada antes "
                                 "disso."));
            return false;
        }
    }
    QStringList feito;
    if (gravada && !p.marcado("impresso") && ctx.imprimir && respostaDaTransacao(vPathResp, t.identificacao)) {
        // Marked before it prints: never printed twice.
        p.marcar("impresso");
        ctx.imprimir(tef::arquivo(vPathResp, INTPOS_001), t.nsu, t.rede, t.identificacao, QStringLiteral("99"),
                     t.finalizacao);
        feito << QStringLiteral("o comprovante");
    }
    const QStringList linhas = linhasDaConfirmacao(gravada, t);
    // Sent already by the run that stopped before the file went, and not
    // taken yet: it is the one in the folder.
    const QString req = tef::arquivo(vPathReq, INTPOS_001);
    bool enviada = false;
    try {
        enviada = QFileInfo::exists(req) && tef::lerLinhas(req) == linhas;
    } catch (const Excecao&) {
    }
    // Sent by the run that stopped and taken by the client since: its status
    // waits in the response folder (once the top-up is kept, nothing else
    // the till sends is answered there). It is not sent twice.
    const bool tomadaAntes = !enviada && gravada && p.marcado("cnf") &&
                             QFileInfo::exists(tef::arquivo(vPathResp, INTPOS_STS));
    QString motivo;
    if (tomadaAntes) {
        enviada = true;
    } else if (!enviada) {
        if (gravada) p.marcar("cnf");
        enviada = tef::enviarRequisicao(vPathReq, linhas, motivo);
    }
    if (!enviada) {
        if (gravada) {
            dizer(oQue.left(1).toUpper() + oQue.mid(1) +
                  QStringLiteral(" foi gravada, mas a confirmação dela não pôde ser enviada ao TEF: ") + motivo +
                  QStringLiteral(" Nenhuma nova transação é enviada antes disso."));
            return false;
        }
        // Never confirmed: the client undoes it by itself.
        apagarPendencia(p.arquivo);
        atencao(oQue.left(1).toUpper() + oQue.mid(1) +
                QStringLiteral(" não foi gravada: o programa parou antes de terminar a gravação. A recarga não foi "
                               "confirmada no TEF, que a desfaz."));
        return true;
    }
    bool tomada = false;
    {
        TSessaoEsperaTef sessao(QStringLiteral("Confirmando a recarga no TEF..."));
        tomada = tef::aguardarStatus(vPathResp, INTPOS_STS, 15, 1000);
    }
    if (tomada && respostaDaTransacao(vPathResp, t.identificacao)) QFile::remove(tef::arquivo(vPathResp, INTPOS_001));
    if (!gravada) {
        apagarPendencia(p.arquivo);
        atencao(oQue.left(1).toUpper() + oQue.mid(1) +
                QStringLiteral(" não foi gravada: o programa parou antes de terminar a gravação. A recarga ") +
                (tomada ? QStringLiteral("foi desfeita no TEF.") : QStringLiteral("não foi confirmada no TEF, que a desfaz.")));
        return true;
    }
    // The CNF stays the request in the folder until the client takes it:
    // nothing new goes before it.
    if (!tomada) {
        p.marcar("naoTomada");
        dizer(mensagemCnfNaoTomado(oQue));
        return false;
    }
    apagarPendencia(p.arquivo);
    if (p.marcado("naoTomada") && feito.isEmpty()) {
        atencao(QStringLiteral("O módulo TEF tomou a confirmação d") + oQue + QLatin1Char('.'));
        return true;
    }
    // A CNF the stopped run delivered leaves nothing to tell unless this
    // start did something.
    if (!tomadaAntes) feito << QStringLiteral("a confirmação no TEF");
    if (!feito.isEmpty())
        atencao(mensagemPassosRetomados(oQue, QStringLiteral("foi gravada"), feito, p.marcado("confirmada")));
    return true;
}

QString nomeArquivoComprovantesTefPorImprimir() { return QStringLiteral("ComprovanteTef.pendente"); }

void guardarComprovantePorImprimir(const QString& arquivo, const TCartao& c) {
    QJsonArray cartoes;
    {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly)) cartoes = QJsonDocument::fromJson(f.readAll()).array();
    }
    cartoes.append(QJsonObject{{QStringLiteral("arquivo"), c.nomeArquivoRetorno},
                               {QStringLiteral("nsu"), c.numeroTransacaoNSU},
                               {QStringLiteral("rede"), c.nomeRede},
                               {QStringLiteral("identificacao"), c.identificacao},
                               {QStringLiteral("tipo"), c.tipoTransacao},
                               {QStringLiteral("finalizacao"), c.finalizacao},
                               {QStringLiteral("valor"), c.valor.formatar(2)}});
    // Written whole (a temporary file renamed over it) or not at all.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(cartoes).toJson()) < 0 || !f.commit())
        qWarning().noquote() << QStringLiteral("Não foi possível guardar o comprovante TEF por imprimir em ") + arquivo;
}

bool imprimirComprovantesDeixados(const TContextoAdmTef& ctx) {
    const QString arquivo = arquivoDePendencia(ctx.pastaDoCaixa, nomeArquivoComprovantesTefPorImprimir());
    QJsonArray cartoes;
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return true;
        cartoes = QJsonDocument::fromJson(f.readAll()).array();
    }
    QStringList ditas;
    for (const QJsonValue& v : cartoes) {
        const QJsonObject o = v.toObject();
        const QString copia = o.value(QStringLiteral("arquivo")).toString();
        const QString oQue = QStringLiteral("A transação TEF %1 (R$ %2, NSU %3) foi confirmada no TEF, mas o programa "
                                            "parou antes de imprimir o comprovante: ")
                                 .arg(o.value(QStringLiteral("identificacao")).toString(),
                                      o.value(QStringLiteral("valor")).toString(),
                                      o.value(QStringLiteral("nsu")).toString());
        if (copia.isEmpty() || !QFileInfo::exists(tef::caminhoLocal(copia)) || !ctx.imprimir) {
            ditas << oQue + QStringLiteral("reimprima-o pela função administrativa do TEF.");
            continue;
        }
        ctx.imprimir(copia, o.value(QStringLiteral("nsu")).toString(), o.value(QStringLiteral("rede")).toString(),
                     o.value(QStringLiteral("identificacao")).toString(), o.value(QStringLiteral("tipo")).toString(),
                     o.value(QStringLiteral("finalizacao")).toString());
        ditas << oQue + QStringLiteral("ele foi impresso agora.");
    }
    apagarPendencia(arquivo);
    if (!ditas.isEmpty()) atencao(ditas.join(QLatin1Char('\r')));
    return cartoes.isEmpty();
}

bool desfazerAprovacaoDeixada(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx) {
    // A card confirmed before the stop and never printed: its voucher first
    // (it needs nothing of the client).
    imprimirComprovantesDeixados(ctx);
    // A top-up still waiting keeps every new request back, the NCN too; its
    // own step of the start has told the operator why.
    QString esperaDaRecarga;
    if (!retomarRecargaPendente(vPathReq, vPathResp, ctx, &esperaDaRecarga)) return false;
    TPagamentoEmCartao pagamento(ctx.conexao);
    pagamento.pastaRequisicao = vPathReq;
    pagamento.pastaResposta = vPathResp;
    const bool feito = pagamento.desfazerRespostaNaoLida();
    QStringList ditas = pagamento.aprovacoesDesfeitas;
    if (!feito && !pagamento.mensagemTef.isEmpty()) ditas << pagamento.mensagemTef;
    if (!ditas.isEmpty()) atencao(ditas.join(QLatin1Char('\r')));
    return feito;
}

namespace {

void executarAdmTef(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx) {
    // A top-up left stored and unconfirmed by a stopped run is confirmed
    // first (its CNF may still be the request in the folder).
    if (!retomarRecargaPendente(vPathReq, vPathResp, ctx, nullptr)) return;
    // A request left unread goes, but a CNF the client has not taken stays
    // (the administrative request is then refused as pending).
    if (!tef::confirmacaoNaoTomada(tef::arquivo(vPathReq, INTPOS_001))) tef::apagar(vPathReq, INTPOS_001);
    {
        // A payment approved after its wait, never read, is undone before
        // the administrative request goes (the reply is never just deleted).
        TPagamentoEmCartao pagamento(ctx.conexao);
        pagamento.pastaRequisicao = vPathReq;
        pagamento.pastaResposta = vPathResp;
        if (!pagamento.desfazerRespostaNaoLida()) {
            atencao(pagamento.mensagemTef);
            return;
        }
        if (!pagamento.aprovacoesDesfeitas.isEmpty()) atencao(pagamento.aprovacoesDesfeitas.join(QLatin1Char('\r')));
    }
    tef::separarResposta(vPathResp, tef::arquivo(vPathResp, INTPOS_001));
    tef::apagar(vPathResp, INTPOS_STS);

    QString id;
    try {
        id = QString::number(TPagamentoEmCartao::proximoIdentificadorTEF(*ctx.conexao));
    } catch (const Excecao& e) {
        atencao(e.mensagem());
        return;
    }
    QString motivo;
    if (!tef::enviarRequisicao(vPathReq, {QStringLiteral("000-000 = ADM"), QStringLiteral("001-000 = ") + id,
                                          QStringLiteral("999-999 = 0")},
                               motivo)) {
        atencao(motivo);
        return;
    }
    TSessaoEsperaTef sessao(QStringLiteral("Aguardando o módulo TEF..."));
    if (!tef::aguardarStatus(vPathResp, INTPOS_STS, 10, 1000)) {
        atencao(tef::MENSAGEM_MODULO_INATIVO);
        return;
    }
    IEsperaTef& espera = esperaTef();
    const qint64 limite = espera.limiteRespostaMs();
    qint64 esperado = 0;
    const QString resposta = tef::arquivo(vPathResp, INTPOS_001);
    const auto apagarResposta = [&] {
        QFile::remove(tef::arquivo(vPathResp, INTPOS_001));
        tef::apagar(vPathResp, INTPOS_STS);
    };

    // What the response cannot mean is collected: such a response is not
    // printed and not confirmed.
    QStringList falhas;
    tef::RespostaTef lida;
    for (;;) {
        while (!QFileInfo::exists(tef::arquivo(vPathResp, INTPOS_001))) {
            if (esperado >= limite || !espera.esperar(1000)) {
                atencao(MENSAGEM_TEF_SEM_RESPOSTA);
                return;
            }
            esperado += 1000;
        }
        QStringList linhas;
        try {
            linhas = tef::lerLinhas(tef::arquivo(vPathResp, INTPOS_001));
        } catch (const Excecao& e) {
            falhas << e.mensagem();
        }
        // Read by its grammar and by the ADM table: a reply that leaves out
        // the request's number, or names another, is not this request's; a
        // line of another shape, a field given twice or anything after
        // 999-999 is never read at some other value.
        lida = tef::lerResposta(linhas, tef::protocoloADM(), {{1, id}});
        // A reply, or a refusal, that names another request is an earlier
        // request's, come after its wait ran out: the client is still on
        // this one.
        bool deOutra = false;
        for (const tef::CampoTef& c : lida.campos)
            if (c.numero == 1 && c.sequencia == 0 && c.valor.trimmed() != id) deOutra = true;
        if (lida.recusada && !deOutra) {
            apagarResposta();
            return;
        }
        if (!deOutra && !lida.alheia) break;
        // Not this request's: an approved payment among them is set aside
        // to be undone, never deleted.
        tef::separarResposta(vPathResp, tef::arquivo(vPathResp, INTPOS_001));
        tef::apagar(vPathResp, INTPOS_STS);
        if (!deOutra) {
            // It names no request at all.
            atencao(QStringLiteral("Transação não efetuada!"));
            return;
        }
        // This request's own reply is still waited for. Whether or not the
        // file went (one not readable yet stays), the next look comes after
        // a pause.
        falhas.clear();
        if (esperado >= limite || !espera.esperar(1000)) {
            atencao(MENSAGEM_TEF_SEM_RESPOSTA);
            return;
        }
        esperado += 1000;
    }
    falhas << lida.falhas;
    QString status, msgOperador, identificacao, documento, rede, nsu, tipo, finalizacao, textoValor;
    int linhasComprovante = 0;
    for (const tef::CampoTef& c : lida.campos) {
        const QString& v = c.valor;
        switch (c.numero) {
        case 1: identificacao = tef::semAspas(v.left(10)); break;
        case 2: documento = tef::semAspas(v.left(12)); break;
        case 3: textoValor = v; break;
        case 9: status = v.left(3).trimmed(); break;
        case 10: rede = tef::semAspas(v.left(12)); break;
        case 11: tipo = tef::semBrancos(v.left(2)); break;
        case 12: nsu = tef::semAspas(v.left(12)); break;
        case 27: finalizacao = tef::semAspas(v.left(30)); break;
        case 28: linhasComprovante = tef::contagem(v, -1, 99).value_or(0); break;
        case 30:
            if (v.left(40) != QLatin1String(" ")) msgOperador = v.left(40);
            break;
        case 31:
            if (v.left(40) != QLatin1String(" ")) espera.esperar(500);
            break;
        default: break;
        }
    }
    // The amount counts only for a top-up, where it is recorded (its grammar
    // is the table's: cents, or no amount at all).
    Currency valor;
    if (tipo == QLatin1String("99") && !textoValor.isNull()) {
        if (const std::optional<qint64> centavos = tef::centavos(textoValor))
            valor = Currency::deBruto(*centavos * (Currency::ESCALA / 100));
    }
    QCoreApplication::processEvents();
    const bool comprovante = linhasComprovante != 0 ||
                             (msgOperador == QLatin1String("APROVADA") && !status.startsWith(QLatin1String("P1")));
    if (falhas.isEmpty() && !comprovante) {
        atencao(QStringLiteral("Não há comprovante a ser impresso!"));
        apagarResposta();
        return;
    }

    // A top-up is recorded before its voucher: one that cannot be recorded
    // is not confirmed, so the client undoes it, and prints nothing.
    const bool legivel = falhas.isEmpty();
    const bool recarga = legivel && tipo == QLatin1String("99") && valor > Currency();
    const TTransacaoAdm transacao{identificacao, documento, rede, nsu, finalizacao};
    TRecargaPendente pendente;
    const bool registrada = legivel && (!recarga || registrarRecarga(valor, ctx, transacao, pendente));
    if (registrada && ctx.imprimir) {
        if (recarga) {
            passo(ctx, QStringLiteral("antes:comprovante"));
            // Marked before it prints: a stop while printing never prints it twice.
            pendente.marcar("impresso");
        }
        ctx.imprimir(resposta, nsu, rede, identificacao, tipo, finalizacao);
    }
    if (recarga && registrada) passo(ctx, QStringLiteral("antes:cnf"));

    const QStringList confirmacao = linhasDaConfirmacao(registrada, transacao);
    // Marked before it goes: a start after a stop knows a status it finds is
    // this CNF's.
    if (recarga && registrada) pendente.marcar("cnf");
    const bool enviada = tef::enviarRequisicao(vPathReq, confirmacao, motivo);
    if (recarga && registrada && enviada) passo(ctx, QStringLiteral("depois:cnf"));
    if (!legivel) {
        apagarResposta();
        if (enviada) tef::aguardarStatus(vPathResp, INTPOS_STS, 15, 1000);
        atencao(QStringLiteral("A resposta do módulo TEF não pôde ser aceita e a transação ") +
                (enviada ? QStringLiteral("foi desfeita.") : QStringLiteral("não foi desfeita: ") + motivo) +
                QStringLiteral("\rMotivo: ") + falhas.join(QStringLiteral("; ")) + QLatin1Char('.'));
        return;
    }
    if (!enviada) {
        // Any other function approved and printed, but never confirmed: the
        // client undoes it, and its voucher does not hold.
        atencao(recarga ? QString(motivo + QStringLiteral(" A confirmação da recarga fica guardada no caixa e vai ao "
                                                          "TEF antes da próxima função administrativa ou no próximo "
                                                          "início do caixa."))
                        : QString(QStringLiteral("A função administrativa foi aprovada, mas a confirmação não pôde "
                                                 "ser entregue ao módulo TEF: ") +
                                  motivo + QStringLiteral("\rO TEF a desfaz: o comprovante impresso dela não vale.")));
        return;
    }
    // A top-up stays kept beside the till until the client has taken its
    // CNF: a CNF left in the request folder would be lost to the next request.
    if (tef::aguardarStatus(vPathResp, INTPOS_STS, 15, 1000)) {
        if (recarga && registrada) apagarPendencia(pendente.arquivo);
        espera.esperar(500);
        apagarResposta();
    } else if (recarga && registrada) {
        pendente.marcar("naoTomada");
        atencao(mensagemCnfNaoTomado(aRecarga(valor, pendente.numero())));
    } else {
        // Its CNF (or NCN) went: the reply is done with, and left behind it
        // would be taken for an approval never confirmed and undone.
        apagarResposta();
    }
}

}  // namespace

void funcoesAdmTef(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx) {
    // Called from the menu's buttons: nothing leaves through the event loop.
    try {
        executarAdmTef(vPathReq, vPathResp, ctx);
    } catch (const std::exception& e) {
        atencao(QStringLiteral("A função administrativa do TEF não foi concluída. Motivo: ") + mensagemDe(e));
    }
}
