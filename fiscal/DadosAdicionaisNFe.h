#pragma once
// The proposed text of an NF-e's additional data: the tax notes the state
// rules ask for, the customer-specific notes, the NCM messages, the notes of
// each ICMS situation with their placeholders ("@1" ... "@9"), the Simples
// Nacional credit and the observation of the loaded pre-sale or order. Also
// the approximate-taxes text of the document. No window: the dialog
// (sale/dialogs/FrmObs.h) shows what this builds, and the database look-ups come
// through IConsultasDadosAdicionais.

#include "core/Objetos.h"
#include "core/PerfilInstalacao.h"
#include "platform/money/Currency.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TDestinatario2G;
namespace db {
class Conexao;
}

// Operation natures of the recipient form that the text reads.
inline constexpr int NATUREZA_OBS_VENDA = 0;
inline constexpr int NATUREZA_OBS_SIMPLES_REMESSA = 3;
inline constexpr int NATUREZA_OBS_CONSERTO = 4;
inline constexpr int NATUREZA_OBS_COMPLEMENTAR = 8;

// What the text is built from. The lists may be absent (null); the NCM
// message list is reduced in place to the messages of the items' NCMs.
struct EntradaDadosAdicionais {
    const TLista<TItemNF>* itens = nullptr;
    const TImpostosNF* totais = nullptr;
    const TDestinatario2G* dest = nullptr;
    const THospitalar* hospitalar = nullptr;
    TLista<TMensagemNCM>* mensagensNCM = nullptr;
    const TLista<TCupomFiscal>* cupons = nullptr;
    const TLista<TPrevenda>* prevendas = nullptr;
    const TLista<TPedido>* pedidos = nullptr;
    PerfilInstalacao perfil;
    QString vEstado;               // the issuer's state
    QString vTipoNF;               // "0": no DANFE texts
    QString vTipoEmpresa;          // "S" Simples Nacional, "E" ...
    QString tipoAtividade;         // "H" hospital, "D" distributor
    QString nomeFantasiaEmitente;
    bool comprasNet = false;       // "ComprasNet" ticked on the NF-e tab
    int natureza = NATUREZA_OBS_VENDA;
    bool notaServico = false;
};

// The look-ups of the text. TConsultasDadosAdicionaisBanco answers the two
// database ones; the sale screen adds its item rules.
class IConsultasDadosAdicionais {
public:
    virtual ~IConsultasDadosAdicionais() = default;
    // Pessoa.nmPessoa of the code (0 when the text is no number); empty
    // without a row.
    virtual QString nomeDaPessoa(const QString& codigo) = 0;
    // The distinct situation codes of CodigoST, in the order returned.
    virtual QStringList codigosCST() = 0;
    // The issuer's ST registration in the recipient's state (may be empty).
    virtual QString ieSubstitutoTributario() { return {}; }
    // The two ICMS rules of the oilseed installation.
    virtual bool regraX40Tilvem(const TItemNF&) { return false; }
    virtual bool regraX20Tilvem(const TItemNF&) { return false; }
};

class TConsultasDadosAdicionaisBanco : public IConsultasDadosAdicionais {
public:
    explicit TConsultasDadosAdicionaisBanco(db::Conexao& conexao) : conexao_(conexao) {}
    QString nomeDaPessoa(const QString& codigo) override;
    QStringList codigosCST() override;

private:
    db::Conexao& conexao_;
};

class TDadosAdicionaisNFe {
public:
    static constexpr int MAXIMO_CSTS = 200;

    TDadosAdicionaisNFe(EntradaDadosAdicionais entrada, IConsultasDadosAdicionais& consultas);

    // The lines of the proposed text, in order. Database errors go to the
    // caller.
    QStringList montarDadosAdicionais();

    // The text routines (empty when they have nothing to say).
    QString textoAliquotaIcms4() const;
    QString textoMercadoriasIsentas() const;
    QString textoOutrosSubstituicao() const;
    // The product total of every situation code (at most 200 codes).
    void montarTotaisPorCST();
    // The total text ("0,00") of the first code equal to cst; "0,00" when none.
    QString totalDoCST(const QString& cst) const;
    const QList<QPair<QString, QString>>& matrizTotaisCST() const { return matriz_totais_CST; }

    // Every occurrence of marca in every line replaced by valor (exact case).
    static void substituirNoMemo(QStringList& linhas, const QString& marca, const QString& valor);

    // Whether the credit lines were left on and the credit found (after a run).
    Currency totalCreditoSimples() const { return totalCredito_; }
    double aliquotaCreditoSimples() const { return aliquotaCredito_; }
    bool linhasDeCreditoHabilitadas() const { return creditoHabilitado_; }

private:
    bool mesmoEstado() const;
    bool pessoaFisica() const;
    QString ufDestinatario() const;
    void acrescentar(const QString& linha);
    void acrescentarUmaVez(int marca, const QString& linha);

    EntradaDadosAdicionais e_;
    IConsultasDadosAdicionais& consultas_;
    QStringList memo_;
    QList<int> marcados_;
    QList<QPair<QString, QString>> matriz_totais_CST;
    Currency totalCredito_;
    double aliquotaCredito_ = 0;
    bool creditoHabilitado_ = false;
};

// An amount as the texts print it: "0.00" with the decimal comma, halves
// away from zero on the exact decimal.
QString formatarValorObs(Currency valor);
// A percentage (a number) as the texts print it: "0.00", decimal comma.
QString formatarPercentualObs(double percentual);

// CST x20 etc.: characters 2 and 3 of the situation code; CSOSN 101:
// characters 2 to 4.
bool cstTermina(const QString& cst, const QString& codigo);
bool csosnE(const QString& cst, const QString& codigo);

// "Val Aprox Tributos (Lei Federal 12.741/2012) R$ <total> (<percent>%)
// Fonte: IBPT": the services' ISSQN plus, per item, its NCM's federal rate
// (from the rate list; absent: none) times its total; empty when the
// document total is not above 0. The percentage is truncated to two
// decimals.
QString retornarTextoTributosAproximados(const TImpostosNF* totais, const TLista<TItemNF>* itens,
                                         const TLista<TIBPT>* listaIBPT);

// A fingerprint of what the proposed text reads from the items, the totals,
// the recipient and the nature: equal fingerprints build the same text.
QString assinaturaDadosAdicionais(const EntradaDadosAdicionais& entrada);
