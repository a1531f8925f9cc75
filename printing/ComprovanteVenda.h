#pragma once
// The 40-column order receipt of a stored sale ("PEDIDO"): the company, the
// customer, seller and operator, the items, the totals, the means of payment
// with the instalments, and the notes. Composed as plain lines; printed by
// the model: the component for "ELGINI9" and "SPOOLER" (the receipt header
// in place of the first four lines), the Epson or Bematech library for the
// issuers set up for it, Texto.txt and the print command for every other
// model.

#include "core/PerfilInstalacao.h"
#include "devices/ImpressaoComprovantes.h"

#include <QString>
#include <QSet>
#include <QStringList>

#include <exception>
#include <functional>

class TItemNF;
class TImpostosNF;
class TDestinatario2G;
class TPrevenda;
class TPagamentoComposto;
template <typename T> class TLista;

// Installation variants of the receipt (computed once from the profile code
// and the issuer's CNPJ; tests set them directly).
struct TVariantesComprovanteVenda {
    bool semComprovante40Colunas = false;   // profile BLARNUVEKS: no 40-column receipt
    bool confirmarTroco = false;            // ZOBRINTALE: the launch and change shown first
    bool confirmarLancamento = false;       // VELIRAMP: asks before printing
    bool descricaoDoServico = false;        // WUMBRIKO, QUPA or listed issuers: the pre-sale's service text
    bool descricao60Colunas = false;        // listed issuer: descriptions of up to 60 characters
    bool observacaoDaPrevenda = false;      // DAKRU or listed issuer: the pre-sale's note
    bool bibliotecaEpson = false;           // listed issuer on "EPSON": the Epson library
    bool bibliotecaBematech = false;        // listed issuer on "BEMATECH": the MP2032 library
};

// The variants of the installation: the switches of its profile (read from
// Instalacao.ini at login).
TVariantesComprovanteVenda variantesDoComprovanteVenda(const PerfilInstalacao& perfil);

// What the receipt reads of the sale. Pointers are not owned; absent lists
// count as empty. The look-ups are done by the caller.
struct TVendaComprovante {
    const TLista<TItemNF>* itens = nullptr;
    const TImpostosNF* totais = nullptr;
    const TDestinatario2G* dest = nullptr;
    const TLista<TPrevenda>* prevendas = nullptr;
    const TPagamentoComposto* pagamento = nullptr;
    QString numeroDaNota;
    QString sequenciaPainel;
    QString mensagemFidelidade;
    QString placa;                 // plate or serial number of the launch's object
    QString observacaoCliente;     // Cliente.dsPreVenda of the recipient
    QString nomeVendedor;
    QString nomeOperador;
    // The service text of an item (descricaoDoServico); unset: empty.
    std::function<QString(const QString& codigo)> servicoDoItem;
};

class TComprovanteVenda {
public:
    explicit TComprovanteVenda(TImpressaoComprovantes& impressao);

    TVariantesComprovanteVenda variantes;

    // The lines of the receipt (the sale screen's Editor).
    QStringList montarLinhas(const TVendaComprovante& venda) const;
    // The question of vPergKELV100, the Texto.txt gate, the VELIRAMP
    // confirmation, then the print by model. False when nothing was to be
    // printed. A printing failure closes the port and goes to `aoFalhar`
    // (nothing when unset); it never leaves this call, so the caller goes on
    // with the vouchers (the sale is stored).
    bool imprimir(const TVendaComprovante& venda, QStringList* linhasImpressas = nullptr);
    std::function<void(const std::exception& erro)> aoFalhar;
    // Texto.txt exists in the folder of the receipts.
    bool textoExiste() const;

    // The two lines (rarely three) of one item.
    QStringList linhasDoItem(const TItemNF& item, const QString& servico) const;

private:
    // The lines and, when asked, the indexes of the shop's own lines (the
    // rules between the parts and the configured message), which may hold
    // the component's tags; the other lines are the sale's texts.
    QStringList montarLinhas(const TVendaComprovante& venda, QSet<qsizetype>* daLoja) const;
    void imprimirPorModelo(const QStringList& linhas, const QSet<qsizetype>& daLoja);

    TImpressaoComprovantes& imp_;
};
