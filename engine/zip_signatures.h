// The five ZIP signatures the walker compares, assembled at start-up.
#pragma once

enum ZipSignature : int { SigLocalFile, SigDataDescriptor, SigCentralHeader, SigEndRecord, SigSpanMarker, SigCount };

// Filled by AssembleSignatures: the program file itself holds no 4-byte signature, so that
// a search of it for ZIP structures finds only the appended archive.
extern unsigned char ZipSignatures[SigCount][4];

void AssembleSignatures();
bool IsSignature(const unsigned char* bytes, ZipSignature which);
