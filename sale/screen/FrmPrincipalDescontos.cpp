// The sale screen's document discount: "Desconto %" of the NF-e tab, the
// value dialog of Ctrl+F3, the discount of imported pre-sales and the spread
// of the remainder over the items. The rules live in sale/screen/Descontos.cpp;
// here the screen hands them its sale, its fields and its permissions.

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/Descontos.h"
#include "fiscal/FrmDescontoNF.h"
#include "sale/screen/FrmPrincipal.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/TotaisNF.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

// The screen as the discount routines see it.
class TelaDescontoPrincipal : public ITelaDesconto {
public:
    explicit TelaDescontoPrincipal(TPrincipal& p) : p_(p) {}
    QString textoDesconto() const override { return p_.EdtDesconto->text(); }
    void setTextoDesconto(const QString& texto) override { p_.EdtDesconto->setText(texto); }
    void normalizarTextoDesconto() override {
        p_.EdtDesconto->setText(formatarCampoNumerico(p_.EdtDesconto, 2, false));
    }
    void mostrarTotalNF(const QString& texto) override { p_.EdtTotal->setText(texto); }
    void mostrarSubTotalVenda(const QString& texto) override { p_.edtSubTotalC->setText(texto); }
    void calcularTotaisNF(double pDesconto) override { p_.calcularTotaisNF(pDesconto); }
    void subirTelaSenhaParaLibercao(int proposito) override { p_.subirTelaSenhaParaLibercao(proposito); }
    void focarCodigoNFe() override {
        if (p_.EdtCodigo->isEnabled()) p_.EdtCodigo->setFocus();
    }
    void colocarFocoNoCodigoNFE(bool selecionar) override { p_.colocarFocoNoCodigoNFE(selecionar); }
    void desligarEnterComoTab() override { NaoProcessaMsg(); }
    void ligarEnterComoTab() override { ProcessaMsg(); }

private:
    TPrincipal& p_;
};

// One use of the routines: the screen, the permissions and the sale.
struct Descontos {
    explicit Descontos(TPrincipal& p)
        : tela(p),
          permissoes(DModulo->Conexao, p.turno.permissoes, p.registroDeEventos, p.turno.codigoOperador.trimmed().toInt(),
                     p.nomeUsuarioLogado, p.turno.dataServidor, &p),
          documento(p.contextoItem(), tela, permissoes) {}
    TelaDescontoPrincipal tela;
    TPermissoesDescontoNF permissoes;
    TDescontoDocumento documento;
};

// The events of "Desconto %": a typed digit marks the field as changed;
// leaving it for another control of the form runs the exit.
class EventosDesconto : public QObject {
public:
    explicit EventosDesconto(TPrincipal& p) : QObject(p.EdtDesconto), p_(p) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (alvo != p_.EdtDesconto) return false;
        if (evento->type() == QEvent::KeyPress) {
            const QString texto = static_cast<QKeyEvent*>(evento)->text();
            if (texto.size() == 1) {
                QChar tecla = texto.at(0);
                p_.EdtDescontoKeyPress(tecla);
            }
        } else if (evento->type() == QEvent::FocusOut && !saindo_) {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            // Another window or a popup taking the focus is no exit.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
                saindo_ = true;
                p_.EdtDescontoExit();
                saindo_ = false;
            }
        }
        return false;
    }

private:
    TPrincipal& p_;
    bool saindo_ = false;
};

}  // namespace

void TPrincipal::ligarEventosDesconto() {
    EdtDesconto->setMaxLength(15);
    EdtDesconto->setToolTip(QStringLiteral("Desconto da nota fiscal em porcentagem"));
    // The decimal filter first sees the key, then the digit mark.
    instalarFiltroTecla(EdtDesconto, filtrarTeclaDecimal);
    eventosDesconto_ = new EventosDesconto(*this);
    EdtDesconto->installEventFilter(eventosDesconto_);
}

void TPrincipal::EdtDescontoKeyPress(QChar& Key) {
    filtrarTeclaDecimal(Key);
    if (!Key.isNull() && Key.isDigit()) usuarioAlterouDesconto = true;
}

void TPrincipal::EdtDescontoExit() {
    // The discount typed while a store is in doubt is not applied.
    if (usuarioAlterouDesconto && recusarComLancamentoEmDuvida()) return;
    try {
        Descontos(*this).documento.EdtDescontoExit(usuarioAlterouDesconto);
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
}

void TPrincipal::verificarPossibilidadeDesconto(double /*valor*/) {
    Descontos(*this).documento.verificarPossibilidadeDesconto(usuarioAlterouDesconto);
}

bool TPrincipal::verificarLimiteDesconto(double percentual) {
    const Currency atual = totaisNF ? totaisNF->_vDesconto : Currency();
    return Descontos(*this).documento.verificarLimiteDesconto(percentual, atual);
}

void TPrincipal::aplicarDescontoPeloValorLiquido(Currency valorLiquido) {
    Descontos(*this).documento.aplicarValorLiquido(valorLiquido);
}

Currency TPrincipal::valorLiquidoDoTotalNF() { return Descontos(*this).documento.valorLiquidoDoTotal(); }

void TPrincipal::abrirDescontoEmValor() {
    if (recusarComLancamentoEmDuvida()) return;
    if (!EdtDesconto->isEnabled()) {
        ui::aviso(QStringLiteral("O desconto da nota fiscal não pode ser alterado neste momento."),
                  QStringLiteral("Aviso"));
        return;
    }
    const bool semPrevenda = listaDePrevendaEstaVazia() && listaDeCuponsEstaVazia();
    if (!(semPrevenda && (tipoAtividade == QLatin1String("A") || listaDePedidosEstaVazia()))) {
        ui::aviso(QStringLiteral("Essa opção está disponível apenas para NF-e que geram financeiro ou diferentes de "
                                 "pré-venda."),
                  QStringLiteral("Aviso"));
        return;
    }
    if (!(moedaDoCampo(EdtTotal->text()) > Currency())) return;

    NaoProcessaMsg();
    QPointer<TFormDescontoNF> dialogo = FormDescontoNF;
    try {
        if (!dialogo)
            dialogo = new TFormDescontoNF(this, [this](Currency digitado) {
                const bool concedido = Descontos(*this).documento.confirmarValorLiquido(digitado);
                usuarioAlterouDesconto = false;
                return concedido;
            });
        dialogo->edtValorLiquido->setText(EdtTotal->text());
        ProcessaMsg();
        dialogo->exec();
    } catch (const std::exception& e) {
        ProcessaMsg();
        ui::erro(mensagemDe(e));
    }
    delete dialogo.data();
    FormDescontoNF = nullptr;
    usuarioAlterouDesconto = false;
}

void TPrincipal::aplicarPercentualDoPagamento(Currency percentualDoPagamento, Currency acrescimo) {
    Descontos(*this).documento.aplicarDoPagamento(percentualDoPagamento, acrescimo);
    // The payment screen gives the percentage with four decimals.
    percentualDoPagamentoNosItens = percentualDoPagamento.arredondada(4);
}

void TPrincipal::guardarPercentualDoPagamento() {
    // The file follows the percentage and the release kept with it: a second
    // supervisor releasing the same percentage is the one the sale names.
    percentualDoPagamento = percentualDoPagamentoNosItens;
    if (linhaDoDescontoDoEspelho() == descontoNoEspelho_) return;
    try {
        preencherEspelhoNFDestinatario();
    } catch (const std::exception& e) {
        ui::aviso(QStringLiteral("A cópia da venda em disco não guardou o desconto do pagamento. Motivo: ") +
                  mensagemDe(e));
    }
}

void TPrincipal::calcularDescontoPrevendaPedido() { Descontos(*this).documento.calcularDescontoPrevendaPedido(); }

void TPrincipal::ajustarDiferencaDescontoItens() { Descontos(*this).documento.ajustarDiferencaDescontoItens(); }

Currency TPrincipal::retornarPrecoComDesconto(double percentual, Currency precoUnitario) {
    return ::retornarPrecoComDesconto(contextoItem().opcoes, percentual, precoUnitario);
}

bool TPrincipal::prevendaTemDescontoItens(int numeroPrevenda) {
    db::Query q(DModulo->Conexao);
    // The mark as the shared database compares it ('s' and 'S ' are 'S'); an
    // item without one stays out, as there.
    q.setSQL(QStringLiteral("Select sum(valorDesconto) as valorDesconto From IteOrcamento {NOLOCK} "
                            "where UPPER(RTRIM(dsSituacao)) <> 'S' and nrOrcamento = :nrOS"));
    q.param(QStringLiteral("nrOS"), numeroPrevenda);
    q.open();
    if (q.eof() || q.campo(QStringLiteral("valorDesconto")).isNull()) return false;
    return !q.campo(QStringLiteral("valorDesconto")).asCurrency().eZero();
}
