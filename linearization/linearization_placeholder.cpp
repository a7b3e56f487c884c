// Units of this library are added beside this file.
