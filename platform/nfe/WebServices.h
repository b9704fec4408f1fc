#pragma once

// The web-service half of the NF-e component (SEFAZ calls and their answers).
// Filled in by the services; the document half includes it for the member type.
class TACBrNFe;

class TWebServices
{
public:
};
