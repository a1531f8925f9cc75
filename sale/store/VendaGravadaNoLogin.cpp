#include "sale/store/VendaGravadaNoLogin.h"

#include "core/Configuracoes.h"
#include "core/LogEventos.h"
#include "core/Objetos.h"
#include "devices/CatracaHenry.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/PdvPosPrinter.h"
#include "platform/Excecao.h"
#include "printing/ComprovanteSenhaPainel.h"
#include "sale/store/GravacaoVenda.h"

#include <QFileInfo>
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

// The comandas of `marca`, "11, 12".
QString listaDeComandas(const TMarcaVendaGravada& marca) {
    QStringList r;
    for (int c : marca.comandasParaLiberar) r << QString::number(c);
    return r.join(QStringLiteral(", "));
}

// The panel ticket of `marca` when nothing was printed; empty without one.
QString senhaNaoImpressa(const TMarcaVendaGravada& marca) {
    if (marca.senhaPainel.isEmpty()) return QString();
    return QStringLiteral(" A senha do painel %1 não foi impressa: informe-a ao cliente.").arg(marca.senhaPainel);
}

const QString ABRIR_GAVETA = QStringLiteral("F7 (Abrir gaveta do dinheiro)");

// The drawer of `marca` when nothing of its steps is run here: one its till
// was pulsing may not have opened; one still due is not opened. Empty without
// one.
QString gavetaNaoAberta(const TMarcaVendaGravada& marca) {
    switch (marca.gaveta) {
    case TMarcaVendaGravada::Gaveta::PorAbrir:
        return QStringLiteral(" A gaveta não foi aberta: abra-a por %1.").arg(ABRIR_GAVETA);
    case TMarcaVendaGravada::Gaveta::Pulsando:
        return QStringLiteral(" A gaveta pode não ter sido aberta: se preciso, abra-a por %1.").arg(ABRIR_GAVETA);
    case TMarcaVendaGravada::Gaveta::Nenhuma: break;
    }
    return QString();
}

} // namespace

bool gavetaDaVendaPaga(bool abaDaVenda, Currency pago, const QString& flagGaveta, const QString& modelo) {
    return abaDaVenda && pago > Currency() && flagGaveta == QLatin1String("S") && !modelo.isEmpty();
}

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

void TPassosVendaGravadaNaImpressora::imprimirSenhaPainel(const QString& senha, const TPedidoReimpressao& pedido) {
    // Without the command the ticket would only be told missing in a box: the
    // operator's message says it instead.
    const QString comando = imp_.caminhoComandoSenha();
    if (!QFileInfo(comando).isFile())
        throw Excecao(QStringLiteral("falta o comando de impressão da senha %1").arg(comando));
    TLista<TItemNF> itens;
    for (const TItemReimpressao& i : pedido.itens) {
        auto item = TItemNF::Novo();
        item->_codigo = i.codigo;
        item->_descricao = i.descricao;
        item->_quantidade = i.quantidade;
        itens.Add(std::move(item));
    }
    const QDateTime momento = pedido.dataHora.isValid() ? pedido.dataHora : imp_.agora();
    ::imprimirSenhaPainel(imp_, senha, momento.toString(QStringLiteral("dd/MM/yyyy")),
                          momento.toString(QStringLiteral("hh:mm:ss")), &itens, QString());
}

bool TPassosVendaGravadaNaImpressora::liberarNaCatraca(const QList<int>& comandas) {
    const QString pasta = imp_.turno.caminhoXMLCatraca;
    if (pasta.trimmed().isEmpty()) return false;
    CatracaHenrry catraca;
    QStringList falhas;
    for (int comanda : comandas) {
        try {
            catraca.liberarComanda(comanda, pasta);
        } catch (const std::exception& e) {
            falhas << QStringLiteral("comanda %1: %2").arg(comanda).arg(mensagemDe(e));
        }
    }
    if (!falhas.isEmpty()) throw Excecao(falhas.join(QStringLiteral("; ")));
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
                                   IPassosVendaGravada& passos,
                                   const std::function<void(const TMarcaVendaGravada&)>& regravarMarca) {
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
                           .arg(mensagemDe(e), REIMPRIMIR) +
               senhaNaoImpressa(marca) +
               (marca.comandasParaLiberar.isEmpty()
                    ? QString()
                    : QStringLiteral(" As comandas %1 não foram liberadas na catraca: libere-as pela catraca.")
                          .arg(listaDeComandas(marca))) +
               gavetaNaoAberta(marca);
    }
    // The drawer due, opened here: the mark first written again as being
    // pulsed (a stop before the mark goes never has a later login open it
    // again). Due by the mark, or, for a mark of an older version, by a sale
    // paid in cash when these steps are this login's (which needs the order
    // read back: without it only the mark tells).
    const auto abrirGavetaDevida = [&](const TPedidoReimpressao* pedido) {
        if (marca.gaveta != TMarcaVendaGravada::Gaveta::PorAbrir && !(pedido && pagaEmDinheiro(*pedido))) return;
        if (marca.gaveta == TMarcaVendaGravada::Gaveta::PorAbrir && regravarMarca) {
            TMarcaVendaGravada pulsando = marca;
            pulsando.gaveta = TMarcaVendaGravada::Gaveta::Pulsando;
            try {
                regravarMarca(pulsando);
            } catch (const std::exception& e) {
                // The pulse goes all the same: the mark only tells a later login.
                qCWarning(logVendaGravada).noquote() << "Marca da venda não regravada antes da gaveta:" << mensagemDe(e);
            }
        }
        try {
            if (passos.abrirGaveta()) texto += QStringLiteral(" A gaveta foi aberta.");
        } catch (const std::exception& e) {
            texto += QStringLiteral(" A gaveta não foi aberta (%1): abra-a por %2.").arg(mensagemDe(e), ABRIR_GAVETA);
        }
    };

    if (!meus) {
        // The sale's till stopped among its steps: the drawer it had not yet
        // pulsed is opened now (the operator is at the till, the sale paid).
        if (!marca.comandasParaLiberar.isEmpty())
            texto += QStringLiteral(" As comandas %1 podem não ter sido liberadas na catraca: se preciso, libere-as "
                                    "pela catraca.")
                         .arg(listaDeComandas(marca));
        texto += QStringLiteral(" O pedido pode não ter sido impresso: se preciso, reimprima-o em %1.").arg(REIMPRIMIR);
        if (!marca.senhaPainel.isEmpty())
            texto += QStringLiteral(" A senha do painel desta venda é %1 e pode não ter sido impressa: informe-a ao "
                                    "cliente.")
                         .arg(marca.senhaPainel);
        if (marca.gaveta == TMarcaVendaGravada::Gaveta::PorAbrir)
            abrirGavetaDevida(nullptr);
        else
            texto += gavetaNaoAberta(marca);
        return texto;
    }

    // The customers of the finished comandas leave first, as after the
    // sale's own commit.
    if (!marca.comandasParaLiberar.isEmpty()) {
        try {
            if (passos.liberarNaCatraca(marca.comandasParaLiberar))
                texto += QStringLiteral(" As comandas %1 foram liberadas na catraca.").arg(listaDeComandas(marca));
        } catch (const std::exception& e) {
            texto += QStringLiteral(" A liberação na catraca das comandas %1 falhou (%2): libere-as pela catraca.")
                         .arg(listaDeComandas(marca), mensagemDe(e));
        }
    }

    std::optional<TPedidoReimpressao> pedido;
    try {
        pedido = lerPedidoReimpressao(conexao, marca.numero, marca.cdPessoa);
    } catch (const std::exception& e) {
        // The receipt cannot be printed; the drawer needs nothing of the
        // order and is still opened (the steps are this login's: no later
        // login would).
        texto += QStringLiteral(" O pedido não foi impresso (%1): reimprima-o em %2.").arg(mensagemDe(e), REIMPRIMIR) +
                 senhaNaoImpressa(marca);
        abrirGavetaDevida(nullptr);
        return texto;
    }
    try {
        if (passos.imprimirPedido(*pedido)) texto += QStringLiteral(" O pedido foi impresso.");
    } catch (const std::exception& e) {
        texto += QStringLiteral(" O pedido não foi impresso (%1): reimprima-o em %2.").arg(mensagemDe(e), REIMPRIMIR);
    }
    // The panel ticket the sale took: the panel calls its number.
    if (!marca.senhaPainel.isEmpty()) {
        try {
            passos.imprimirSenhaPainel(marca.senhaPainel, *pedido);
            texto += QStringLiteral(" A senha do painel %1 foi impressa.").arg(marca.senhaPainel);
        } catch (const std::exception& e) {
            texto += QStringLiteral(" A senha do painel %1 não foi impressa (%2): informe-a ao cliente.")
                         .arg(marca.senhaPainel, mensagemDe(e));
        }
    }
    abrirGavetaDevida(&*pedido);
    return texto;
}
