/*
 * Runs the registered steps of each field by acting as an event filter on its widget. ligar stores
 * the steps under the widget and installs the filter; eventFilter then looks the widget up and
 * runs the matching step before the widget itself sees the event. An exception from a step ends in
 * a message box instead of leaving the filter.
 */
#include "fiscal/EventosCamposNFe.h"

#include "core/Funcoes.h"
#include "core/TeclaTrocada.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

TEventosCamposNFe::TEventosCamposNFe(QObject* pai, QString tituloErro)
    : QObject(pai), tituloErro_(std::move(tituloErro)) {}

void TEventosCamposNFe::ligar(QWidget* w, Campo campo) {
    campos_.insert(w, std::move(campo));
    w->installEventFilter(this);
}

void TEventosCamposNFe::mostrarErro(const std::exception& e) const {
    ui::erro(mensagemDe(e), tituloErro_.isEmpty() ? QGuiApplication::applicationDisplayName() : tituloErro_);
}

bool TEventosCamposNFe::eventFilter(QObject* alvo, QEvent* evento) {
    auto it = campos_.constFind(alvo);
    if (it == campos_.constEnd()) return false;
    const Campo& c = *it;
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::FocusIn || tipo == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return false;
        const std::function<void()>& passo = tipo == QEvent::FocusIn ? c.entrar : c.sair;
        if (!passo) return false;
        try {
            passo();
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
        // False even after a failed step: the widget still needs the focus event for its own
        // cursor and selection handling.
        return false;
    }
    // While repassando_ is true keys pass untouched, so a swapped character sent again is not
    // handled twice.
    if (tipo != QEvent::KeyPress || !c.tecla || repassando_) return false;
    const auto* k = static_cast<QKeyEvent*>(evento);
    QChar tecla = caractereDigitado(*k);
    if (tecla.isNull()) return false;
    const QChar digitada = tecla;
    try {
        c.tecla(tecla);
    } catch (const std::exception& e) {
        mostrarErro(e);
        // A key whose handler failed is dropped.
        return true;
    }
    if (tecla == digitada) return false;
    // The field types the swapped character instead.
    if (!tecla.isNull()) enviarTeclaTrocada(alvo, *k, tecla, repassando_);
    return true;
}
