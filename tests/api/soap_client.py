#!/usr/bin/python3
"""A real SOAP client (Debian's python3-zeep) calls the server: with no service registered,
a call without a service in its address and a call of the service "Billing" are both answered
with SOAP faults that the client reads as such, with the server's fault texts; so are a call
sent from another site's page and one to a company that does not exist. On a new SQLite
company.

usage: soap_client.py <zqserver> <source folder> <folder of the SQLite scripts>
                      <folder of the PostgreSQL scripts>
"""
import os
import sys
import tempfile

import requests
import zeep
import zeep.exceptions

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_server import on_product  # noqa: E402

# A service of one operation at the server's address.
WSDL = """<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"
             xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
             xmlns:xsd="http://www.w3.org/2001/XMLSchema"
             xmlns:tns="urn:example:billing" targetNamespace="urn:example:billing">
  <types>
    <xsd:schema targetNamespace="urn:example:billing" elementFormDefault="qualified">
      <xsd:element name="GetBill"><xsd:complexType><xsd:sequence>
        <xsd:element name="Id" type="xsd:int"/>
      </xsd:sequence></xsd:complexType></xsd:element>
      <xsd:element name="GetBillResponse"><xsd:complexType><xsd:sequence>
        <xsd:element name="Total" type="xsd:string"/>
      </xsd:sequence></xsd:complexType></xsd:element>
    </xsd:schema>
  </types>
  <message name="GetBillIn"><part name="parameters" element="tns:GetBill"/></message>
  <message name="GetBillOut"><part name="parameters" element="tns:GetBillResponse"/></message>
  <portType name="BillingPort">
    <operation name="GetBill"><input message="tns:GetBillIn"/><output message="tns:GetBillOut"/>
    </operation>
  </portType>
  <binding name="BillingBinding" type="tns:BillingPort">
    <soap:binding style="document" transport="http://schemas.xmlsoap.org/soap/http"/>
    <operation name="GetBill">
      <soap:operation soapAction="urn:example:billing#GetBill"/>
      <input><soap:body use="literal"/></input><output><soap:body use="literal"/></output>
    </operation>
  </binding>
  <service name="Billing">
    <port name="BillingPort" binding="tns:BillingBinding"><soap:address location="%s"/></port>
  </service>
</definitions>
"""


def fault_of(address, origin=None):
    """The fault text the client reads from a call at the address, sent from a page of the
    origin when one is named; None when none came."""
    with tempfile.NamedTemporaryFile("w", suffix=".wsdl", delete=False) as f:
        f.write(WSDL % address)
        path = f.name
    try:
        session = requests.Session()
        if origin:
            session.headers["Origin"] = origin
        client = zeep.Client("file://" + path, transport=zeep.Transport(session=session))
        try:
            client.service.GetBill(Id=7)
        except zeep.exceptions.Fault as fault:
            return fault.message
        return None
    finally:
        os.unlink(path)


def go(base, company, product):
    failures = []
    for target, text, origin in (
            ("/zq.exe", "Unable to determine service requested", None),
            ("/zq.exe?Billing", "Billing is an unknown service", None),
            # A page of another site cannot make a browser call the service.
            ("/zq.exe?Billing", "Access Denied - Insufficient privileges", "http://evil.example"),
            # An unknown company is answered as a fault, not an HTML page.
            ("/nosuch/zq.exe?Billing",
             "General failure: The database you attempted to access is not currently available.",
             None)):
        got = fault_of(base + target, origin)
        if got != text:
            failures.append("%s: %s answers the fault %r, not %r" % (product, target, got, text))
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_product(*sys.argv[1:], go))
