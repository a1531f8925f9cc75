#include "sale/store/VendaGravadaNoLogin.h"

#include "core/Configuracoes.h"
#include "core/LogEventos.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/PdvPosPrinter.h"
#include "platform/Excecao.h"
#include "sale/store/GravacaoVenda.h"

#include <QLoggingCategory>

#include <optional>

namespace {

Q_LOGGING_CATEGORY(logVendaGravada, "kelv.venda.gravada")

const QString REIMPRIMIR = QStringLiteral("Outras opções (F9), \"Reimprimir Pedido...\"");

bool pagaEmDinheiro(const TPedidoReimpressao& pedido) {
    for (const TPagamentoReimpressao& p : pedido.pagamentos)
        if (p.extenso == QLatin1String("Dinheiro") && p.valor > Currency()) return true;
    return false;
}

} // namespace

TPassosVendaGravadaNaImpressora::TPassosVendaGravadaNaImpressora(TImpressaoComprovantes& impressao,
                                                                 const TEmpresaReimpressao& empresa,
                                                                 int tempoLimiteSegundos)
    : imp_(impressao), empresa_(empresa), tempoLimite_(tempoLimiteSegundos) {}

bool TPassosVendaGravadaNaImpressora::imprimirPedido(const TPedidoReimpressao& pedido) {
    if (!imp_.comandoImpressaoExiste() && imp_.modelo() != QLatin1String("ELGINI9")) return false;
    if (pedido.itens.isEmpty())
        throw Excecao(QStringLiteral("o pedido %1 não tem itens para imprimir").arg(pedido.numero));
    PrazoDaPorta prazo(imp_.impressora.Device(), tempoLimite_ * 1000);
    const QDate hoje = imp_.agora().date();
    imprimirCopiaReimpressao(imp_, linhasReimpressaoPedido(pedido, empresa_, hoje), hoje);
    return true;
}

bool TPassosVendaGravadaNaImpressora::abrirGaveta() {
    if (imp_.principal.vGaveta != QLatin1String("S") || imp_.modelo().isEmpty()) return false;
    PrazoDaPorta prazo(imp_.impressora.Device(), tempoLimite_ * 1000);
    pulsarGaveta(imp_);
    return true;
}

void pulsarGaveta(TImpressaoComprovantes& imp) {
    try {
        if (imp.modelo() == QLatin1String("DARUMA")) {
            imp.verificarStatusImpressoraDaruma();
            imp.abrirGaveta();
            return;
        }
        imp.abrirPorta(true);
        imp.abrirGaveta();
        imp.fecharPorta();
    } catch (...) {
        // The port is closed all the same.
        try {
            imp.fecharPorta();
        } catch (const std::exception&) {
        }
        throw;
    }
}

QString concluirVendaAchadaGravada(db::Conexao& conexao, TRegistroDeEventos& registro, const TMarcaVendaGravada& marca,
                                   IPassosVendaGravada& passos) {
    QString texto = QStringLiteral("O lançamento %1 foi gravado.").arg(marca.numero);
    // The claim of the steps, with the sale's event-log row.
    bool meus = false;
    try {
        meus = TGravacaoVenda::registrarVendaGravada(conexao, registro, marca);
    } catch (const std::exception& e) {
        qCWarning(logVendaGravada).noquote()
            << QStringLiteral("O lançamento %1 foi gravado, mas o registro de eventos falhou: %2")
                   .arg(marca.numero, mensagemDe(e));
        return texto + QStringLiteral(" O registro de eventos falhou (%1) e o pedido não foi impresso: reimprima-o em "
                                      "%2.")
                           .arg(mensagemDe(e), REIMPRIMIR);
    }
    if (!meus)
        return texto + QStringLiteral(" O pedido pode não ter sido impresso: se preciso, reimprima-o em %1.")
                           .arg(REIMPRIMIR);

    std::optional<TPedidoReimpressao> pedido;
    try {
        pedido = lerPedidoReimpressao(conexao, marca.numero, marca.cdPessoa);
    } catch (const std::exception& e) {
        return texto + QStringLiteral(" O pedido não foi impresso (%1): reimprima-o em %2.").arg(mensagemDe(e), REIMPRIMIR);
    }
    try {
        if (passos.imprimirPedido(*pedido)) texto += QStringLiteral(" O pedido foi impresso.");
    } catch (const std::exception& e) {
        texto += QStringLiteral(" O pedido não foi impresso (%1): reimprima-o em %2.").arg(mensagemDe(e), REIMPRIMIR);
    }
    if (pagaEmDinheiro(*pedido)) {
        try {
            if (passos.abrirGaveta()) texto += QStringLiteral(" A gaveta foi aberta.");
        } catch (const std::exception& e) {
            texto += QStringLiteral(" A gaveta não foi aberta (%1).").arg(mensagemDe(e));
        }
    }
    return texto;
}
