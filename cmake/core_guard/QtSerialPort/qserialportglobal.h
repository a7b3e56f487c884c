// Found before Qt's own header by the core libraries only: computation and
// formats must not depend on QtSerialPort, so any of its headers stops the build here.
#error "QtSerialPort is not available in a core library; move this code to the shell around it"
