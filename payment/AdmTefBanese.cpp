/*
 * Runs a cancellation or the administrative menu on the Banese module by exchanging text files. A
 * question goes into the request folder, then the status and after it the answer are awaited in
 * the response folder. The answer is turned into a voucher file, and a cancellation then needs a
 * second exchange that confirms it. The public function clears the old responses first and turns
 * an exception into a message and false.
 */
#include "payment/AdmTef.h"
#include "payment/EsperaTef.h"
#include "payment/TefArquivos.h"
#include "payment/TefBanese.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QFile>

namespace {

const QString BC = QStringLiteral("C:\\Bcard\\");
const QString BC_REQ = QStringLiteral("C:\\Bcard\\Req\\");
const QString BC_RESP = QStringLiteral("C:\\Bcard\\Resp\\");

// Each return of false has already told the operator why; only an exception leaves its message to
// the caller.
bool executar(bool cancelamento, bool imprimirComprovante, const TContextoAdmTef& ctx) {
    const QString pergunta = tef::arquivo(BC_REQ, QStringLiteral("Pergunta.txt"));
    if (cancelamento) tef::gravarSemFimDeLinha(pergunta, QStringLiteral("SP0001TTTTL"));
    else tef::gravar(pergunta, {QStringLiteral("SP0001TTTTM")});

    TSessaoEsperaTef sessao(QStringLiteral("Aguardando o módulo TEF do Banese..."));
    IEsperaTef& espera = esperaTef();
    bool temStatus = false;
    // Thirteen looks with a one-second wait after each miss put the last look at about 12 seconds;
    // a wait that returns false ends them early.
    for (int olhada = 1; olhada <= 13 && !temStatus; ++olhada) {
        temStatus = tef::existe(BC_RESP, QStringLiteral("Status.txt"));
        if (!temStatus && !espera.esperar(1000)) break;
    }
    if (!temStatus) {
        // Not taken: the question is withdrawn, so that a module started
        // later does not cancel a card the operator was told stays.
        QFile::remove(pergunta);
        ui::mostrar({QStringLiteral("Módulo TEF do Banese não respondeu, ou não está ativo."), QStringLiteral("Atenção"),
                     ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }
    // An empty status file yields an empty string here, which the next test takes as a refusal.
    const QString status = tef::lerLinhas(tef::arquivo(BC_RESP, QStringLiteral("Status.txt"))).value(0);
    if (status.left(2) != QLatin1String("00")) {
        tef::apagar(BC_RESP, QStringLiteral("resposta.txt"));
        tef::apagar(BC_RESP, QStringLiteral("Status.txt"));
        ui::mostrar({status.mid(24), QString(), ui::Icone::Nenhum, ui::Botoes::Ok, ui::Resposta::Ok});
        ui::informacao(QStringLiteral("Final do processo."), QStringLiteral("Aviso"));
        return false;
    }
    // Removed before going on, since the wait after the confirmation looks for a file of this same
    // name and would take this one for its reply.
    tef::apagar(BC_RESP, QStringLiteral("Status.txt"));
    const qint64 limite = espera.limiteRespostaMs();
    qint64 esperado = 0;
    while (!tef::existe(BC_RESP, QStringLiteral("Resposta.txt"))) {
        // The time is the sum of the waits, not a clock reading: with a limit of 2500, three waits
        // bring it to 3000 and the next miss gives up.
        if (esperado >= limite || !espera.esperar(1000)) {
            ui::aviso(MENSAGEM_TEF_SEM_RESPOSTA);
            ui::informacao(QStringLiteral("Final do processo."), QStringLiteral("Aviso"));
            return false;
        }
        esperado += 1000;
    }
    const QString resposta = tef::lerLinhas(tef::arquivo(BC_RESP, QStringLiteral("Resposta.txt"))).value(0);
    // Read by the answer's table: a line it cannot read is neither printed
    // nor confirmed ("CF"), so the module undoes a cancellation.
    const RespostaBanese lida = lerRespostaBanese(resposta);
    if (!lida.falha.isEmpty()) {
        tef::apagar(BC_RESP, QStringLiteral("Status.txt"));
        tef::apagar(BC_RESP, QStringLiteral("Resposta.txt"));
        throw Excecao(lida.falha);
    }
    const QString codigo = lida.codigo;
    if (!lida.aprovada()) {
        ui::mostrar({lida.texto, QStringLiteral("Atenção"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        tef::apagar(BC_RESP, QStringLiteral("Status.txt"));
        tef::apagar(BC_RESP, QStringLiteral("Resposta.txt"));
        ui::informacao(QStringLiteral("Final do processo."), QStringLiteral("Aviso"));
        return false;
    }
    // Same file name as the answer but in the parent folder, so clearing the response folder
    // leaves the voucher there to print.
    const QString voucher = tef::arquivo(BC, QStringLiteral("Resposta.txt"));
    QFile::remove(voucher);
    tef::gravar(voucher, converterRespostaBanese(resposta, QString(), true));
    // The voucher is written before this point, so an exception while writing it leaves the
    // cancellation unconfirmed.
    if (cancelamento) {
        tef::gravarSemFimDeLinha(pergunta, QStringLiteral("CF0001TTTT") + codigo);
        // A confirmation still waiting in the request folder after the looks
        // was never taken: the module undoes the cancellation, so the card
        // stays charged and stays in the payment. It is withdrawn (a module
        // started later must not confirm what the operator was told failed).
        if (!tef::aguardarStatus(BC_RESP, QStringLiteral("Status.txt"), 11, 1000) && QFile::remove(pergunta)) {
            QFile::remove(voucher);
            tef::apagar(BC_RESP, QStringLiteral("resposta.txt"));
            ui::mostrar({QStringLiteral("O módulo TEF do Banese não tomou a confirmação do cancelamento e o desfaz: o "
                                        "cartão não foi cancelado e continua no pagamento."),
                         QStringLiteral("Atenção"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
            return false;
        }
    }
    // Comes after the confirmation, so a cancellation the module undoes prints nothing; calling an
    // empty function would throw.
    if (imprimirComprovante && ctx.imprimir) ctx.imprimir(voucher, {}, QStringLiteral("BANESECARD"), {}, {}, {});
    tef::apagar(BC_RESP, QStringLiteral("resposta.txt"));
    ui::informacao(QStringLiteral("Final do processo."), QStringLiteral("Aviso"));
    return true;
}

}  // namespace

bool funcoesAdmTefBanese(bool cancelamento, bool imprimirComprovante, const TContextoAdmTef& ctx) {
    tef::apagar(BC_RESP, QStringLiteral("Pergunta.txt"));
    // A response left by an earlier run would otherwise be read as the reply to the new question.
    tef::apagar(BC_RESP, QStringLiteral("resposta.txt"));
    tef::apagar(BC_RESP, QStringLiteral("Status.txt"));
    try {
        return executar(cancelamento, imprimirComprovante, ctx);
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Motivo: ") + mensagemDe(e));
        return false;
    }
}
