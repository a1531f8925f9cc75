#pragma once
// The focus and key events of the NF-e tab's fields: what each field does on
// entering, on leaving and on a typed key. A key handler may swap the
// character ("." becomes ","), which the field then types instead, or drop
// it. Entering and leaving mean moving between controls, not the window
// losing the focus to (or getting it back from) a message box or a popup.
// A failing step is shown to the operator and the screen goes on.

#include <QChar>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class TEventosCamposNFe : public QObject {
public:
    struct Campo {
        std::function<void()> entrar;
        std::function<void()> sair;
        std::function<void(QChar&)> tecla;
    };

    // `tituloErro`: the caption of the box that shows a failure (empty: the
    // application's name).
    explicit TEventosCamposNFe(QObject* pai, QString tituloErro = QString());

    void ligar(QWidget* w, Campo campo);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void mostrarErro(const std::exception& e) const;

    QHash<QObject*, Campo> campos_;
    QString tituloErro_;
    bool repassando_ = false;
};
