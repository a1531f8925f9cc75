#pragma once
#include "core/DOMCliente.h"
#include "core/DOMPremio.h"
#include "core/DOMTipoPremio.h"
#include "core/PerfilInstalacao.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

using ListaDePremios = std::vector<std::unique_ptr<TPremio>>;

// Kinds of prize value (table TipoValorPremio), on DModulo->Conexao.
class TDAOTipoPremio {
public:
    // Never null: a kind with no row has idTipo 0 and an empty dsTipo.
    static std::unique_ptr<TTipoPremio> GetTipoPremio(int idTipo);
    static QString sqlTipo();
};

class TNegTipoPremio {
public:
    static std::unique_ptr<TTipoPremio> GetTipoPremio(int idTipo) { return TDAOTipoPremio::GetTipoPremio(idTipo); }
};

// Loyalty prizes (table Premio), on DModulo->Conexao.
//
// An offer runs whole days: it is open on `dia` (the business date) when it
// starts before the end of that day and ends on it or later, whatever time
// of day its bounds were stored with. The count and the list use the same
// rule, so a customer who is told there is a prize always sees it listed.
class TDaoPremio {
public:
    // Never null: with no row an empty prize (kind with empty text, no
    // product, value 0). A prize of a product that is not a percentage is
    // worth the product's retail price.
    static std::unique_ptr<TPremio> getPremio(int idPremio, const PerfilInstalacao& perfil);
    // The prizes `pontos` reach on `dia`, by prize and value; with
    // tipoPremioFidelizacao 1 (service note) or 2 the list is joined with the
    // prizes of products in stock, active and of that kind of tax code.
    static ListaDePremios getPremios(int pontos, int tipoPremioFidelizacao, const QDate& dia,
                                     const PerfilInstalacao& perfil);
    // Whether any prize is within reach of `pontos` on `dia`.
    static bool existePremio(int pontos, const QDate& dia);

    static QString sqlPremio();
    static QString sqlPremios(bool comProdutos);
    static QString sqlContagem();
};

// The same for a customer, whose points are counted here (`agora` as in
// TNEGUsoPontos: without one the shift's business date at the server's hour).
class TNegPremio {
public:
    // Errors of the list come back as Excecao with the same message.
    static ListaDePremios getPremios(int pontos, int tipoPremioFidelizacao, const QDate& dia,
                                     const PerfilInstalacao& perfil);
    static ListaDePremios getPremios(const TCliente& cliente, const QDate& dia, const PerfilInstalacao& perfil,
                                     const QDateTime& agora = QDateTime());
    static bool VerificaSeClienteFoiContempladoFidelidade(const TCliente& cliente, const QDate& dia,
                                                          const QDateTime& agora = QDateTime());
};
