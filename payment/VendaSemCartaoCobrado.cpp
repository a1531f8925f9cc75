/*
 * Undoes a tender's terminal-charged cards one at a time through the caller's function, sorts them
 * by whether they left the tender's list, and words both groups as one message.
 */
#include "payment/VendaSemCartaoCobrado.h"

#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"

#include <QList>

namespace {

QString descricao(const TCartao& c) {
    QString t = (c.nomeRede.isEmpty() ? c.nomeCartaoSistema : c.nomeRede) + QStringLiteral(" R$ ") + c.valor.formatar(2);
    if (!c.numeroTransacaoNSU.isEmpty()) t += QStringLiteral(" (NSU ") + c.numeroTransacaoNSU + QLatin1Char(')');
    return t;
}

}  // namespace

QString TDesfazimentoCartoes::mensagem(const QString& comCartaoMantido) const {
    QString t;
    if (!desfeitos.isEmpty())
        t = QStringLiteral("Cancelado(s) no TEF:\r") + desfeitos.join(QStringLiteral("\r"));
    if (!mantidos.isEmpty()) {
        if (!t.isEmpty()) t += QStringLiteral("\r\r");
        t += QStringLiteral("Não foi possível cancelar no TEF:\r") + mantidos.join(QStringLiteral("\r")) +
             QStringLiteral("\r\r") + comCartaoMantido;
    }
    return t;
}

TDesfazimentoCartoes desfazerCartoesCobrados(TPagamentoEmCartao& tender, const TDesfazerCartao& desfazer) {
    TDesfazimentoCartoes r;
    // The cards are named by their records: undoing one may take others of
    // the same transaction with it.
    QList<const TCartao*> cobrados;
    for (const TCartao* c : tender.cartoes)
        if (c->cobradoNoTerminal()) cobrados << c;
    for (const TCartao* c : cobrados) {
        const int indice = tender.cartoes.IndexOf(c);
        // Already taken out by an earlier pass: the card is listed neither as undone nor as kept.
        if (indice < 0) continue;
        // Built before the undoing, since afterwards the card may have left the list; from then on
        // c is only compared, not read.
        const QString texto = descricao(*c);
        QString motivo;
        try {
            if (!desfazer) motivo = QStringLiteral("o cancelamento TEF não está disponível");
            else desfazer(indice, motivo);
        } catch (const std::exception& e) {
            motivo = mensagemDe(e);
        }
        // The list decides, not the call's outcome: a card removed before an exception still
        // counts as undone, and its motivo is dropped.
        if (tender.cartoes.IndexOf(c) < 0) {
            r.desfeitos << texto;
        } else {
            motivo = motivo.trimmed();
            // mensagem separates cards with a carriage return, so one inside a reason would look
            // like another entry.
            motivo.replace(QLatin1Char('\r'), QLatin1Char(' '));
            r.mantidos << (motivo.isEmpty() ? texto : texto + QStringLiteral(": ") + motivo);
        }
    }
    return r;
}
