/*
 * Builds an invoice recipient from a plain data record. Tax numbers, registrations and telephone
 * are reduced to digits, names and address texts lose their accents, and the other fields are
 * taken as given. The overload with many parameters only packs them into the record, so the
 * cleaning is done in one place.
 */
#include "core/NotaEletronica.h"

#include "core/ComparacaoCodigos.h"
#include "core/Funcoes.h"

namespace {

QString soDigitos(const QString& texto) { return retornarSomenteNumeros(texto).trimmed(); }

} // namespace

// Blanks at the ends go first, then the state code gets the common form used for comparing codes.
QString siglaEstado(const QString& uf) { return codigoParaComparar(uf.trimmed()); }

std::unique_ptr<TDestinatario2G> TDestinatario2G::NovoDestinatario(
    const QString& CNPJ, const QString& CPF, const QString& idEstrangeiro, const QString& xNome, const QString& xLgr,
    const QString& nro, const QString& xCpl, const QString& xBairro, const QString& cMun, const QString& xMun,
    const QString& UF, const QString& CEP, const QString& cPais, const QString& xPais, const QString& fone,
    const QString& indIEDest, const QString& IE, const QString& ISUF, const QString& IM, const QString& eMail,
    const QString& observacao, const QString& codigo, const QString& tipoDestinatario, const QString& tipoCliente,
    const QString& codigoVendedor, bool comprarNoCrediario, int indFinal, int idDest) {
    // The record is filled by position, so its fields must keep this order; two swapped texts
    // would still compile and land in the wrong fields.
    return NovoDestinatario(DadosDestinatario{CNPJ, CPF, idEstrangeiro, xNome, xLgr, nro, xCpl, xBairro, cMun, xMun,
                                              UF, CEP, cPais, xPais, fone, indIEDest, IE, ISUF, IM, eMail,
                                              observacao, codigo, tipoDestinatario, tipoCliente, codigoVendedor,
                                              comprarNoCrediario, indFinal, idDest});
}

std::unique_ptr<TDestinatario2G> TDestinatario2G::NovoDestinatario(const DadosDestinatario& d) {
    auto r = std::make_unique<TDestinatario2G>();
    // "11.222.333/0001-44" is stored as "11222333000144".
    r->_CNPJ = soDigitos(d.CNPJ);
    r->_CPF = soDigitos(d.CPF);
    r->_idEstrangeiro = d.idEstrangeiro;
    r->_xNome = RetiraAcento(d.xNome);
    r->_xLgr = RetiraAcento(d.xLgr);
    r->_nro = d.nro;
    r->_xCpl = RetiraAcento(d.xCpl);
    r->_xBairro = RetiraAcento(d.xBairro);
    r->_cMun = d.cMun;
    r->_xMun = RetiraAcento(d.xMun);
    r->_UF = d.UF;
    // Unlike the tax numbers, the CEP keeps its punctuation, so a hyphen given here stays.
    r->_CEP = d.CEP;
    r->_cPais = d.cPais;
    r->_xPais = RetiraAcento(d.xPais);
    r->_fone = soDigitos(d.fone);
    r->_indIEDest = d.indIEDest;
    // Text without digits, such as "ISENTO", leaves this field empty, while indIEDest is kept as
    // given.
    r->_IE = soDigitos(d.IE);
    r->_ISUF = d.ISUF;
    r->_IM = soDigitos(d.IM);
    r->_eMail = d.eMail;
    r->_observacao = d.observacao;
    r->_CODIGO = d.codigo;
    r->_tipoDestinatario = d.tipoDestinatario;
    r->_tipoCliente = d.tipoCliente;
    r->_codigoVendedor = d.codigoVendedor;
    r->_comprarAPrazo = d.comprarNoCrediario;
    r->_indFinal = d.indFinal;
    r->_idDest = d.idDest;
    return r;
}
