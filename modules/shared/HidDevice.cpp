// The HID device class and the export layer the device modules share.
