#pragma once
#include "core/PerfilInstalacao.h"
// The A4 pieces: the order report of a stored sale, the payment receipt on
// sheet paper and the on-screen preview of a 48-column receipt text. They go
// to the report output in use (rel::saidaRelatorio(): the preview and print
// dialogs, or PDF files).

#include "platform/report/Relatorio.h"
#include "devices/ImpressaoComprovantes.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TConfiguracoesPrincipal;
class TfrmRelPedidos;

namespace db {
class Conexao;
}

// The preview's lines: the text cut every 48 characters (a shorter last
// piece kept) and two lines of 48 blanks.
QStringList linhasComprovanteTEF(const QString& texto);

// The customer's lines of the order report (first address row, its phone,
// the CPF and identity of an individual or the CNPJ and state registration
// of a company); empty for a person without an address.
struct TClienteRelPedido {
    QString logradouro, numero, complemento, cep, cidade, bairro, telefone;
    QString documento;   // CPF or CNPJ
    QString registro;    // identity or state registration
};
TClienteRelPedido lerClienteRelPedido(db::Conexao& conexao, int cdPessoa);
// The customer's nickname: a company's contact, an individual's dsNaturalidade.
QString lerApelidoCliente(db::Conexao& conexao, int cdPessoa);

// The order report's page and bands by the installation's switches:
// pedidoA4ObservacoesDeTroca and pedidoA4QuantidadeEOperador a full sheet with
// the tall summary and the notes (the latter also the item count and the
// operator, without the discount); pedidoA4SemDescontoPercentual without the
// discount percentage; pedidoA4PerguntarMeiaFolha asks for half a sheet;
// otherwise a full sheet with more than 4 items. pedidoA4SemCodigoDeBarras
// hides the bar-code column.
void aplicarPerfilRelPedido(TfrmRelPedidos& r, const PerfilInstalacao& perfil, int quantidadeItens,
                            const QString& somaQuantidades);

class TComprovantesA4 : public IComprovantesA4 {
public:
    // The shift's settings (decimals, profile, promotional message); not owned.
    // The installation profile is read at login: it is followed, not copied.
    explicit TComprovantesA4(const TConfiguracoesPrincipal& principal, const PerfilInstalacao* perfil = nullptr);

    void visualizarComprovanteTEF(const QString& texto) override;
    void imprimirReciboA4(const TDadosReciboA4& dados) override;
    void imprimirRelatorioPedido(const TDadosRelatorioPedido& dados) override;

    // The three reports, built but not shown. montarRelatorioPedido answers
    // false (the message already shown) when the launch has no items.
    rel::Documento montarComprovanteTEF(const QString& texto) const;
    rel::Documento montarReciboA4(const TDadosReciboA4& dados) const;
    bool montarRelatorioPedido(const TDadosRelatorioPedido& dados, rel::Documento& documento) const;

    // Replaceable pieces (tests): the connection (default DModulo's), the
    // folder of Logo_Cupom.JPG (empty: the current folder) and the clock of
    // the print date.
    std::function<db::Conexao&()> conexao;
    QString pastaLogo;
    std::function<QDateTime()> agora;

private:
    const TConfiguracoesPrincipal& principal_;
    const PerfilInstalacao* perfil_;
};
