#pragma once
// The check of a discount percentage against the company's limit and the
// operator's permissions 613 (within the limit) and 615 (above it), with the
// supervisor release when the operator lacks the permission and the event
// row (option code "18") of every grant. Shared by the payment screen's
// discount dialogs and the sale screen's document discount; each caller
// hands in a context that says where the limit, the permissions, the
// supervisor and the event log are.

#include <QString>

// What the discount check reads and records outside the rule.
class IContextoDesconto {
public:
    virtual ~IContextoDesconto() = default;
    // The company's limit in percent (configuracao.dsPorcDesconto).
    virtual double limiteDesconto() = 0;
    // The logged operator holds the code at level "V".
    virtual bool possuiPermissao(const QString& codigo) = 0;
    // The supervisor release dialog for the code at level "V" with that
    // caption; true when granted, cdPessoa then the supervisor's code. A
    // failure in the dialog answers false.
    virtual bool liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdPessoa) = 0;
    // The logged operator's person code.
    virtual int codigoOperador() = 0;
    // The grant's event row (option "18"); the context decides whether it is
    // written at once or kept until the sale is stored, and its value.
    virtual void registrarEvento(const QString& evento, int cdUsuario) = 0;
};

// "Deu um desconto de " (the operator) or "Autorizou desconto de " (a
// supervisor) + p formatted "0.0000" + " %, (DENTRO do limite)" or
// " %, (ACIMA do limite)".
QString textoEventoDesconto(bool autorizado, double percentual, bool dentroDoLimite);
// "O desconto de " + texto + " %, está DENTRO do limite permitido." (or ACIMA).
QString tituloLiberacaoDesconto(const QString& inicio, const QString& texto, bool dentroDoLimite);

// Which dialog asks: the value dialog of the payment screen captions the
// release within the limit "Autorizou desconto de ..." where the others say
// "O desconto de ...".
enum class TDialogoDesconto { Percentual, EmValor };

// The check for a percentage p (texto: how the release caption names it):
//   - p <= 0: granted, nothing logged;
//   - the operator holds the code of p's band (613 up to the limit, 615
//     above it): granted, logged "Deu um desconto de ..." under the operator;
//   - otherwise the supervisor dialog for that code; a grant is logged
//     "Autorizou desconto de ..." under the supervisor, a refusal or a
//     failing dialog answers false and logs nothing.
// The limit is read at each check.
bool verificarPermissaoDesconto(IContextoDesconto& ctx, double p, const QString& texto,
                                TDialogoDesconto dialogo = TDialogoDesconto::Percentual);
