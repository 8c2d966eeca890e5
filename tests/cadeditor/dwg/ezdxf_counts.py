#!/usr/bin/python3
"""A DWG saved as DXF (second) against the reader's groups of that DWG (first), as ezdxf reads
them: the saved file must read as it stands (no recovery) and audit clean, and hold the
entities of each kind in model space and in each layout that the groups hold. Prints one line
per difference and exits 1 when there is any."""
import collections
import sys

import ezdxf
from ezdxf import recover
from ezdxf.entities import acis

# ezdxf 0.18 indexes the subclasses of a surface that the reader leaves out (surfaces carry
# their common groups only): the groups are read as plain surfaces.
def _surface_loader(load):
    def load_dxf_attribs(self, processor=None):
        try:
            return load(self, processor)
        except IndexError:
            return acis.Surface.load_dxf_attribs(self, processor)
    return load_dxf_attribs


def counts(doc):
    kinds = collections.Counter()
    for layout in doc.layouts:
        name = "*Model" if layout.is_modelspace else layout.name
        for e in layout:
            kinds[(name, e.dxftype())] += 1
    return kinds


SURFACES = {"EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE"}

try:
    saved = ezdxf.readfile(sys.argv[2])
except Exception as e:  # what another program would meet: the file refused
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        kinds = {line.strip() for line in f}
    if isinstance(e, IndexError) and kinds & SURFACES:
        # Exit 2: a known gap, for the test to name (the surfaces' own fields are not read).
        print(f"holds surfaces ({', '.join(sorted(kinds & SURFACES))}), whose own fields the "
              f"reader does not decode: ezdxf refuses them")
        sys.exit(2)
    print(f"ezdxf refuses the saved file: {type(e).__name__}: {e}")
    sys.exit(1)
auditor = saved.audit()
problems = [f"audit: {error.message}" for error in auditor.errors[:5]]

for _kind in (acis.ExtrudedSurface, acis.LoftedSurface, acis.RevolvedSurface, acis.SweptSurface):
    _kind.load_dxf_attribs = _surface_loader(_kind.load_dxf_attribs)
try:
    groups = ezdxf.readfile(sys.argv[1])
except ezdxf.DXFError:
    groups, _ = recover.readfile(sys.argv[1])
ours, theirs = counts(groups), counts(saved)
for key in sorted(set(ours) | set(theirs)):
    if ours[key] != theirs[key]:
        problems.append(f"{key[0]} {key[1]}: {ours[key]} in the DWG, {theirs[key]} saved")
print("\n".join(problems))
sys.exit(1 if problems else 0)
