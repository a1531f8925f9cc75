#pragma once
// The item's ICMS tax situation (CST for the normal regime, CSOSN for a
// Simples Nacional issuer) and the rates the tax computation applies: ICMS
// rate and base reduction, ST margin (MVA), IPI rate, PIS/COFINS situation,
// base and rates, Simples credit rate and CEST.
//
// A tax situation text is the origin digit followed by the two-digit CST
// ("060") or the three-digit CSOSN ("0500"); its code is the number after
// the origin. The tests below answer False for any other length; a text of
// three or four characters that holds anything but digits is malformed and
// throws Excecao (the item is refused rather than losing its ICMS).

#include "fiscal/item/ContextoItem.h"

#include <QString>

// --- tax situation texts ------------------------------------------------------------

// Three or four digits.
bool cstBemFormado(const QString& cst);
// The code after the origin; -1 for a length other than 3 or 4. Throws
// Excecao ("CST/CSOSN do ICMS inválido: ...") for a malformed text.
int codigoCst(const QString& cst);
// The origin digit followed by codigo ("o40": trocarCodigoCst("010", "40") == "040").
QString trocarCodigoCst(const QString& cst, const QString& codigo);

// CST 00, 10, 20, 70, 90 or CSOSN 900.
bool isCstTributadoICMS(const QString& cst);
// NF-e tab only: CST 10, 30, 70, 90 or CSOSN 201, 202, 203, 900; 90 and 900
// only while "Calcular ICMS Subst." is ticked.
bool isCstSubstitutoTributario(const QString& cst, bool isNFC, bool calcularST);
// Code 60 or 500.
bool isCstSTCobradoAnteriormente(const QString& cst);
// Origin 1, 2, 3 or 8 with a taxed CST (00, 10, 20, 70, 90).
bool isCstImportadoTributado(const QString& cst);
// CST 30, 40 or 70.
bool isCstDesoneracaoICMS(const QString& cst);
// Codes 0, 20, 60, 90, 102, 103, 300, 400, 500, and 40 and 41 unless the
// installation leaves them out.
bool isCstDifal(const QString& cst, bool semCst40e41);
// The NFC-e form of a CST on the sale tab: 10 and 30 become 60, 50 and 51
// become 40, 70 becomes 20; CSOSN 101 becomes 102, 201 to 203 become 500.
// Off the sale tab the CST is returned unchanged; another length gives empty.
QString converterCstParaNFCe(const QString& cst, bool isNFC);

// --- decisions and rates -----------------------------------------------------------

class TCstItem {
public:
    explicit TCstItem(TContextoItem& ctx) : ctx_(ctx) {}

    // The item's CST/CSOSN from the product's, the NF-e tab's choices, the
    // recipient and the installation's rules; sets _isComprasNET. May ask the
    // operator whether ICMS-ST is to be charged.
    QString definirCstIcmsItem(const QString& nomeGrupo, const QString& cfop, TItemNF& item, int modalidadeST,
                               int codigoGrupo);

    // The rates below are percentages. A failing look-up throws: a rate is
    // never taken as 0 because it could not be read.
    double definirAliquotaIcmsItem(const TItemNF& item);
    double definirReducaoBaseIcmsItem(const TItemNF& item);
    // The ST value-added margin (MVA) as a percentage (40 means 40 %).
    double definirMvaSTItem(int modalidadeST, int codigoGrupo, const QString& cfop, const QString& cst);
    // Estado.nrICMS of the state; 0 when the state has no row.
    double retornarAliquotaIcmsEstado(const QString& uf);
    // The IPI rate of the code as text "0,00"; "0,00" when the code has no row.
    QString retornarAliquotaIPI(const QString& codigoIPI);
    QString definirCstPisCofins(const TItemNF& item);
    Currency definirBasePisCofins(const TItemNF& item, Currency valor);
    double definirAliquotaPis(const TItemNF& item);
    double definirAliquotaCofins(const TItemNF& item);
    double retornarAliquotaCreditoSN();
    // The CEST of the item's NCM; sets _CEST_Opc when found.
    QString definirCestItem(TItemNF& item);
    // Digits of the issuer's ST registration in the recipient's state when
    // the document carries ICMS-ST, DIFAL or FCP and is a sale; else empty.
    QString getIESubstitutoTributario();

private:
    double aliquotaPisCofins(const TItemNF& item, const QString& cst, double aliquotaProduto, double taxaN,
                             double taxaR);
    bool perguntarST();

    TContextoItem& ctx_;
};

// The accountant's CNPJ (14 digits) or CPF (11 digits); empty when neither.
QString carregarCnpjCpfContabilista(db::Conexao& conexao);
